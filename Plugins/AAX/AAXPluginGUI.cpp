#include <Plugins/AAX/AAXPluginFactory.h>
#include <Plugins/AAX/AAXPluginGUI.h>
#include <Plugins/AAX/AAXPluginParameters.h>

namespace OmberExt::AAXPlugin {

using Omber::Audio::Plugin::IPluginGUI;

AAX_CEffectGUI* CAAXPluginGUI::Create() {
  const CAAXPluginFactory& factory = GetAAXPluginFactory();
  if (factory.CheckCanCreatePlugin == nullptr || !factory.CheckCanCreatePlugin()) return nullptr;
  return new CAAXPluginGUI();
}

CAAXPluginGUI::CAAXPluginGUI() = default;

CAAXPluginGUI::~CAAXPluginGUI() {
  // A host that deletes the GUI object without taking its container back
  // first: the editor must not keep a view that goes with it as its parent,
  // where a later skin reload would build its view.
  if (GetViewContainer() != nullptr && CheckContainerType()) {
    DeleteViewContainer();
    return;
  }
  if (resizeListener_ != nullptr)
    if (IPluginGUI* editor = GetGUI()) RemoveResizeListener(*editor);
}

IPluginGUI* CAAXPluginGUI::GetGUI() const {
  AAX_IEffectParameters* parameters = GetEffectParameters();
  if (parameters == nullptr) return nullptr;
  IPluginGUI* editor = nullptr;
  std::uint32_t written = 0;
  if (parameters->GetCustomData(kAAXCustomDataEditor, sizeof(editor), &editor, &written) != AAX_SUCCESS ||
      written != sizeof(editor))
    return nullptr;
  return editor;
}

void CAAXPluginGUI::RemoveResizeListener(IPluginGUI& editor) {
  if (resizeListener_ == nullptr) return;
  editor.GetResizeEvent().RemoveListener(*resizeListener_);
  resizeListener_.reset();
}

void CAAXPluginGUI::CreateViewContainer() {
  IPluginGUI* editor = GetGUI();
  if (editor == nullptr || !CheckContainerType()) return;
  RemoveResizeListener(*editor);
  resizeListener_ = std::make_unique<Omber::Core::TCommand<CAAXPluginGUI>>(this, &CAAXPluginGUI::OnResize);
  editor->GetResizeEvent().AddListener(resizeListener_.get());
  editor->Open(GetViewContainerPtr());
  editor->Show(true);
}

void CAAXPluginGUI::DeleteViewContainer() {
  IPluginGUI* editor = GetGUI();
  if (editor == nullptr) return;
  RemoveResizeListener(*editor);
  editor->Close();
}

AAX_Result CAAXPluginGUI::GetViewSize(AAX_Point* size) const {
  if (size == nullptr) return AAX_ERROR_NULL_OBJECT;
  IPluginGUI* editor = GetGUI();
  if (editor == nullptr) {
    size->horz = 0.0f;
    size->vert = 0.0f;
    return AAX_SUCCESS;
  }
  // An editor open in the host's container keeps it, also while it has no
  // view yet (a skin that did not load is replaced from the main loop).
  if (editor->GetSystemWidget() == nullptr && GetViewContainer() == nullptr) editor->Open(nullptr);
  const Omber::Core::C2DSize editorSize = editor->GetSize();
  size->horz = static_cast<float>(editorSize.width);
  size->vert = static_cast<float>(editorSize.height);
  return AAX_SUCCESS;
}

void CAAXPluginGUI::OnResize() {
  IPluginGUI* editor = GetGUI();
  AAX_IViewContainer* container = GetViewContainer();
  if (editor == nullptr || container == nullptr) return;
  const Omber::Core::C2DSize editorSize = editor->GetSize();
  AAX_Point size;
  size.horz = static_cast<float>(editorSize.width);
  size.vert = static_cast<float>(editorSize.height);
  container->SetViewSize(size);
}

}  // namespace OmberExt::AAXPlugin
