// The user interface of collection items, and the "COLLECTION" and
// "FOREACH" end handlers of the element handler that build it.
#include <Omber/AppEngine/SkinModelFactory/SkinLanguageHelper.h>
#include <Omber/AppEngine/SkinModelFactory/SkinModelFactory.h>
#include <Omber/AppEngine/SkinParser/TemplateParser.h>
#include <Omber/AppEngine/SkinUI/GUISkinCollectionItems.h>
#include <Omber/Core/WorkBudget.h>
#include <Omber/CoreUtilities/MemMessageLog.h>
#include <Omber/Layout/GroupLayoutCell.h>

#include <thread>
#include <utility>

namespace Omber::AppEngine {

// ---------------------------------------------------------------- item

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& parent, char const* id)
    : skinData_(parent.GetModel().GetTimerProvider(), parent.GetModel().GetThreadInvoker(), &parent,
                parent.GetModel().GetCustomPropertiesInitFactory(), nullptr),
      parent_(&parent) {
  skinData_.GetModel().SetIdentifier(id);
  parent.RegisterUserCaptureControl(skinData_);
}

CSkinUICollectionItem::~CSkinUICollectionItem() {
  Disconnect();
  skinData_.CleanUp();
}

Runtime::IDynamicObject* CSkinUICollectionItem::FindObject(char const* name) const {
  const std::string own = name != nullptr ? name : "";
  char const* id = skinData_.GetModel().GetIdentifier();
  const std::string full = id == nullptr || *id == '\0' ? own : std::string(id) + "." + own;
  return skinData_.GetModel().GetObjects().FindObject(full.c_str());
}

void CSkinUICollectionItem::Disconnect() {
  if (disconnected_) return;
  disconnected_ = true;
  parent_->UnRegisterUserCaptureControl(skinData_);
  SkinLanguageHelper::RemoveSubModelObjectsFromModelDictionary(parent_->GetModel(), skinData_.GetModel());
  skinData_.Disconnect();
}

// ---------------------------------------------------------------- shared state

// What the factory's queued work needs; it lives until the last queued
// operation has run, also after the factory is gone.
struct CSkinUICollectionItemFactory::CShared : std::enable_shared_from_this<CShared> {
  CShared(ISkinUI& ui, IParsedTemplate& recorded, GUI::IResourcesManager& manager)
      : skinUI(ui), body(&recorded), resources(manager) {
    auto const* const root = dynamic_cast<CTemplateNode const*>(&recorded);
    emptyBody = root != nullptr && root->GetChildrenCount() == 0;
  }

  System::IThreadInvoker& Invoker() const {
    System::IThreadInvoker* invoker = skinUI.GetSystemThreadInvoker();
    return invoker != nullptr ? *invoker : skinUI.GetModel().GetThreadInvoker();
  }
  // The thread that parsed the skin is the skin's thread.
  bool IsSkinThread() const { return std::this_thread::get_id() == skinThread; }

  // Runs what is queued, in order, on the skin's thread.
  void Drain() {
    for (;;) {
      std::function<bool()> operation;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (queue.empty()) {
          drainPosted = false;
          return;
        }
        operation = std::move(queue.front());
        queue.pop_front();
      }
      operation();
    }
  }

  // True when the operation ran here and succeeded, or was queued.
  bool Run(std::function<bool()> operation) {
    if (IsSkinThread()) {
      Drain();
      return operation();
    }
    bool post = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(std::move(operation));
      post = !drainPosted;
      drainPosted = true;
    }
    if (post) {
      class CDrain : public virtual Core::ICommand {
       public:
        explicit CDrain(std::shared_ptr<CShared> shared) : shared_(std::move(shared)) {}
        void Execute() override { shared_->Drain(); }

       private:
        std::shared_ptr<CShared> shared_;
      };
      if (!Invoker().InvokeLater(*new CDrain(shared_from_this()), Core::kOwned)) {
        std::lock_guard<std::mutex> lock(mutex);
        drainPosted = false;
      }
    }
    return true;
  }

  ISkinUI& skinUI;
  std::unique_ptr<IParsedTemplate> body;
  // A body without elements builds nothing: its items need no parser nor handler, which cost far
  // more than the item itself (thousands of empty items would take the whole load's time).
  bool emptyBody = false;
  GUI::IResourcesManager& resources;
  std::shared_ptr<Serialization::CMemDataObject const> parserState;
  // The skin's thread only.
  std::vector<CSkinUIElementsHandler::CHandlerState> states;
  // An item of the round of builds under way ran out of the load budget: the others are not built.
  bool outOfBudget = false;
  bool savedAuto = false;
  // A change after load that adds items: the cells of the collection's group before it, so that
  // a growth past the drawing limit can hide the cells it added.
  bool grew = false;
  std::size_t cellsBefore = 0;
  bool alive = true;
  std::mutex mutex;
  std::deque<std::function<bool()>> queue;
  bool drainPosted = false;
  std::thread::id skinThread = std::this_thread::get_id();
};

// The collection's view of one item: it exists at once on any thread, the
// item behind it only once built on the skin's thread. Disconnecting it and
// deleting it disconnect and delete the item there.
class CSkinUICollectionItemFactory::CItemHandle : public virtual DataModel::ICollectionItem {
 public:
  explicit CItemHandle(std::shared_ptr<CShared> shared)
      : shared_(std::move(shared)), box_(std::make_shared<std::unique_ptr<CSkinUICollectionItem>>()) {}
  ~CItemHandle() override {
    shared_->Run([box = box_] {
      box->reset();
      return true;
    });
  }
  Runtime::IDynamicObject* FindObject(char const* name) const override {
    return *box_ ? (*box_)->FindObject(name) : nullptr;
  }
  void Disconnect() override {
    shared_->Run([box = box_] {
      if (*box) (*box)->Disconnect();
      return true;
    });
  }
  std::shared_ptr<std::unique_ptr<CSkinUICollectionItem>> const& Box() const { return box_; }

 private:
  std::shared_ptr<CShared> shared_;
  std::shared_ptr<std::unique_ptr<CSkinUICollectionItem>> box_;
};

// ---------------------------------------------------------------- factory

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(
    ISkinUI& skinUI, IParsedTemplate& body, GUI::IResourcesManager& resources,
    CSkinUIElementsHandler::CHandlerState const& state,
    std::shared_ptr<Serialization::CMemDataObject const> parserState)
    : skinUI_(skinUI), shared_(std::make_shared<CShared>(skinUI, body, resources)) {
  shared_->states.push_back(state);
  shared_->parserState =
      parserState ? std::move(parserState) : std::make_shared<Serialization::CMemDataObject>();
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory() {
  for (CItemHandle* handle : handles_) delete handle;
  handles_.clear();
  shared_->Run([shared = shared_] {
    shared->alive = false;
    return true;
  });
}

Layout::IGroupLayoutCell* CSkinUICollectionItemFactory::GetParentCell() const {
  return shared_->states.empty() ? nullptr : shared_->states.front().groupCell;
}

CSkinUICollectionItem* CSkinUICollectionItemFactory::GetBuiltItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return handles_[static_cast<std::size_t>(index)]->Box()->get();
}

namespace {

// The cells of a group, in order (none for a group of another kind).
std::vector<Layout::ILayoutCell*> CellsOf(Layout::IGroupLayoutCell& group) {
  std::vector<Layout::ILayoutCell*> cells;
  auto* const concrete = dynamic_cast<Layout::CGroupLayoutCell*>(&group);
  if (concrete == nullptr) return cells;
  std::unique_ptr<Containers::IIterator<Layout::CLayoutCell::CLayoutElement>> it(concrete->BuildIterator());
  for (it->First(); !it->IsNull(); it->Next()) cells.push_back(it->Item()->cell);
  return cells;
}

}  // namespace

void CSkinUICollectionItemFactory::BeforeChangeItems() {
  shared_->Run([shared = shared_] {
    shared->grew = false;
    if (Layout::IGroupLayoutCell* cell = shared->states.front().groupCell) {
      shared->savedAuto = cell->IsAutoRecompute();
      cell->SetAutoRecompute(false, false);
      if (shared->skinUI.IsActive()) shared->cellsBefore = CellsOf(*cell).size();
    }
    return true;
  });
}

void CSkinUICollectionItemFactory::EndChangeItems(bool recompute) {
  shared_->Run([shared = shared_, recompute] {
    Layout::IGroupLayoutCell* const cell = shared->states.front().groupCell;
    if (cell == nullptr) return true;
    const bool check = shared->grew && shared->skinUI.IsActive();
    shared->grew = false;
    Layout::ILayoutCell* const parent = cell->GetParent();
    if (check && recompute && shared->savedAuto && parent != nullptr && parent->IsAutoRecompute()) {
      // A growth is measured before the group recomputes: one that takes the group past the
      // drawing limit is laid out only without the cells it added, and one that does not once,
      // with them (each pass visits the whole drawing, thousands of cells after a large growth).
      cell->ComputeSize();
      const bool fits = CheckGrowth(*shared, *cell, true);
      cell->SetAutoRecompute(true, false);
      if (fits) {
        // The group's size is computed: its parent recomputes from there up as far as sizes
        // change, and the drawing's top is checked at its new size.
        parent->_RecomputeOnChange();
        CheckGrowth(*shared, *cell, false);
      }
      return true;
    }
    cell->SetAutoRecompute(shared->savedAuto, recompute);
    if (check) CheckGrowth(*shared, *cell, false);
    return true;
  });
}

bool CSkinUICollectionItemFactory::CheckGrowth(CShared& shared, Layout::IGroupLayoutCell& group,
                                               bool groupOnly) {
  // The drawing that holds the collection: the top of its cells.
  Layout::ILayoutCell* root = &group;
  while (root->GetParent() != nullptr) root = root->GetParent();
  CoreUtilities::CMemMessageLog log;
  bool fits = true;
  if (!groupOnly) {
    root->ComputeSize();
    fits = CSkinUIElementsHandler::CheckDrawingSize(*root, shared.skinUI.GetZoomFactor(), "COLLECTION",
                                                    "its drawing after the collection grew", "", log);
  }
  if (fits && CSkinUIElementsHandler::CheckDrawingSize(group, shared.skinUI.GetZoomFactor(), "COLLECTION",
                                                       "its drawing after the collection grew", "", log))
    return true;
  // Refused: the cells the growth added are not shown, so what is drawn stays within the limit.
  std::vector<Layout::ILayoutCell*> const cells = CellsOf(group);
  bool const saved = group.IsAutoRecompute();
  group.SetAutoRecompute(false, false);
  for (std::size_t i = shared.cellsBefore; i < cells.size(); ++i) cells[i]->Display(false);
  group.SetAutoRecompute(saved, false);
  // The sizes up to the drawing's top are computed again: a cell that does not recompute by itself
  // is marked for its parent, and the first that does recomputes from there up as far as sizes
  // change (each of these passes visits the whole drawing). The drawing is then laid out at its
  // new size.
  for (Layout::ILayoutCell* cell = &group; cell != nullptr; cell = cell->GetParent()) {
    cell->_RecomputeOnChange();
    if (cell->IsAutoRecompute()) break;
  }
  root->AutoLayout();
  if (Core::IMessageLog* target = shared.skinUI.GetModel().GetObjects().GetMessageLog()) {
    for (CoreUtilities::CMemMessageLog::CMessage const& message : log.GetMessages()) {
      std::string const text = std::string(message.text.GetChar()) + "; the items added are not shown";
      target->LogMessage(Core::IMessageLog::kError, text.c_str(), 0);
    }
  }
  return false;
}

void CSkinUICollectionItemFactory::BeginBuildItems(int delta) {
  if (delta <= 0) return;
  for (int i = 0; i < delta; ++i) handles_.push_back(new CItemHandle(shared_));
  shared_->Run([shared = shared_, delta] {
    shared->states.resize(shared->states.size() + static_cast<std::size_t>(delta));
    shared->outOfBudget = false;
    shared->grew = true;
    return true;
  });
}

void CSkinUICollectionItemFactory::EndBuildItems(int delta) {
  if (delta >= 0) return;
  const std::size_t drop =
      std::min(handles_.size(), static_cast<std::size_t>(-static_cast<long long>(delta)));
  for (std::size_t i = handles_.size() - drop; i < handles_.size(); ++i) delete handles_[i];
  handles_.resize(handles_.size() - drop);
  shared_->Run([shared = shared_, drop] {
    shared->states.resize(std::max<std::size_t>(1, shared->states.size() - drop));
    return true;
  });
}

DataModel::ICollectionItem* CSkinUICollectionItemFactory::RemoveItem(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  CItemHandle*& slot = handles_[static_cast<std::size_t>(index)];
  CItemHandle* handle = slot;
  slot = nullptr;
  return handle;
}

DataModel::ICollectionItem* CSkinUICollectionItemFactory::Item(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return handles_[static_cast<std::size_t>(index)];
}

bool CSkinUICollectionItemFactory::BuildItem(int index, char const* id,
                                             Containers::IConstNamedAttributes const& variables) {
  return QueueBuild(index, id, variables, false);
}

bool CSkinUICollectionItemFactory::PreCompileItem(int index, char const* id,
                                                  Containers::IConstNamedAttributes const& variables) {
  return QueueBuild(index, id, variables, true);
}

bool CSkinUICollectionItemFactory::QueueBuild(int index, char const* id,
                                              Containers::IConstNamedAttributes const& variables,
                                              bool precompile) {
  if (index < 0 || index >= GetCount() || handles_[static_cast<std::size_t>(index)] == nullptr) return false;
  auto box = handles_[static_cast<std::size_t>(index)]->Box();
  return shared_->Run([shared = shared_, box, index, id = std::string(id != nullptr ? id : ""),
                       vars = Containers::CNamedAttributes(variables), precompile]() {
    return shared->alive && DoBuild(*shared, *box, index, id, vars, precompile);
  });
}

bool CSkinUICollectionItemFactory::DoBuild(CShared& shared, std::unique_ptr<CSkinUICollectionItem>& slot,
                                           int index, std::string const& id,
                                           Containers::CNamedAttributes const& variables, bool precompile) {
  if (index < 0 || static_cast<std::size_t>(index) >= shared.states.size()) return false;
  auto item = std::make_unique<CSkinUICollectionItem>(shared.skinUI, id.c_str());
  // Once an item ran out of the load budget or the deadline passed, the
  // others of the round are left empty: making a parser and a handler for
  // each of them would cost the time the deadline stopped. An item is
  // costly even when its body is empty, so the clock is read for each one.
  std::shared_ptr<CSkinLoadBudget> const& owner = shared.states[static_cast<std::size_t>(index)].loadBudget;
  Core::CWorkBudget* const deadline = Core::CWorkBudget::GetCurrent();
  const bool pastDeadline =
      (deadline != nullptr && !deadline->CheckDeadlineNow()) || (owner && owner->IsPastDeadline());
  if (shared.outOfBudget || pastDeadline) {
    shared.outOfBudget = true;
    // The first to find the deadline passed says so, naming the item.
    Core::CWorkBudget* const passed = deadline != nullptr && deadline->IsPastDeadline()
                                          ? deadline
                                          : (owner ? owner->GetDeadline().get() : nullptr);
    Core::IMessageLog* const target = shared.skinUI.GetModel().GetObjects().GetMessageLog();
    if (passed != nullptr && target != nullptr && passed->TakeReport())
      target->LogMessage(
          Core::IMessageLog::kError,
          ("Too much processor time at '" + id + "': " + passed->DescribeDeadline() + "; loading stopped")
              .c_str(),
          0);
    if (static_cast<std::size_t>(index) + 1 < shared.states.size())
      shared.states[static_cast<std::size_t>(index) + 1] = shared.states[static_cast<std::size_t>(index)];
    slot = std::move(item);
    return false;
  }
  if (shared.emptyBody) {
    item->GetSkinData().Activate(true);
    if (static_cast<std::size_t>(index) + 1 < shared.states.size())
      shared.states[static_cast<std::size_t>(index) + 1] = shared.states[static_cast<std::size_t>(index)];
    slot = std::move(item);
    return true;
  }
  CoreUtilities::CMemMessageLog log;
  bool result = true;
  {
    CSkinParser parser(log);
    // Each item draws from a part of the budget of the pass that declared the collection.
    parser.SetLoadBudget(shared.states[static_cast<std::size_t>(index)].loadBudget, true);
    std::unique_ptr<CSkinParser::CPublicState> state(parser.BuildPublicState(0xf));
    state->DeSerializeFrom(*shared.parserState);
    CSkinUIElementsHandler handler(log, parser, item->GetSkinData(), shared.resources, &shared.skinUI);
    handler.SetParentState(shared.states[static_cast<std::size_t>(index)]);
    handler.EnableLayoutComputation(false);
    Containers::CNamedAttributes none;
    result = handler.StartUIImpl(none, precompile);
    // A replay that fails logs its Errors, which fail the item.
    parser.Replay(*shared.body, variables);
    shared.outOfBudget = parser.GetLoadBudget()->IsStopped() || parser.GetLoadBudget()->IsPastDeadline();
    result = handler.EndUI() && result;
    item->HoldLoadBudget(parser.GetLoadBudget());
    item->GetSkinData().Activate(true);
    if (static_cast<std::size_t>(index) + 1 < shared.states.size())
      shared.states[static_cast<std::size_t>(index) + 1] = handler.GetUpdatedParentState();
  }
  // The item's Errors go to the log of the model that holds the collection
  // (the skin's loading report while the skin loads).
  const int errors = log.GetMessagesCount(Core::IMessageLog::kError);
  if (Core::IMessageLog* target = shared.skinUI.GetModel().GetObjects().GetMessageLog()) {
    for (CoreUtilities::CMemMessageLog::CMessage const& message : log.GetMessages())
      if (message.type == Core::IMessageLog::kError)
        target->LogMessage(Core::IMessageLog::kError, message.text.GetChar(), 0);
  }
  slot = std::move(item);
  return result && errors == 0;
}

// ---------------------------------------------------------------- element ends

bool CSkinUIElementsHandler::EndUICollection() {
  return EndUICollectionOrForEach(false);
}

bool CSkinUIElementsHandler::EndUIForEach() {
  return EndUICollectionOrForEach(true);
}

bool CSkinUIElementsHandler::EndUICollectionOrForEach(bool forEach) {
  std::unique_ptr<IParsedTemplate> body(parser_.StopRecordTags(nullptr));
  if (!body) {
    if (forEach)
      modelFactory_.EndForEach(nullptr);
    else
      modelFactory_.EndCollection(nullptr);
    return true;
  }
  ISkinUI& owner = parentSkinUI_ != nullptr ? *parentSkinUI_ : skinUI_;
  CHandlerState state = GetCurrentState();
  state.widget.tooltip = nullptr;
  auto* factory = new CSkinUICollectionItemFactory(owner, *body.release(), resources_, state,
                                                   parser_.GetStateSnapshot(0xf));
  return forEach ? modelFactory_.EndForEach(factory) : modelFactory_.EndCollection(factory);
}

}  // namespace Omber::AppEngine
