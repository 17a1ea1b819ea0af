#pragma once
// A custom action type for tests: each action connects to the object its
// "target" attribute names and journals whether it found it ("<id> found" or
// "<id> missing").

#include <Omber/AppEngine/SkinModel/CustomAction.h>
#include <Omber/Containers/NamedAttributes.h>

#include <string>
#include <vector>

namespace Omber::AppEngine::Testing {

struct CProbeAction : CBaseCustomAction {
  CProbeAction(std::vector<std::string>& journal, std::string target) : journal(journal), target(target) {}
  void Execute() override {}
  bool Connect(IAppModelConnect const& model) override {
    journal.push_back(target + (model.FindObject(target.c_str()) != nullptr ? " found" : " missing"));
    return true;
  }
  void Disconnect() override {}
  std::vector<std::string>& journal;
  std::string target;
};

struct CProbeFactory : CBaseCustomActionFactory {
  explicit CProbeFactory(std::vector<std::string>& journal) : journal(journal) {}
  ICustomAction* BuildCustomAction(Containers::IConstNamedAttributes const& attributes) const override {
    char const* const target = attributes.GetAttribute("target");
    return new CProbeAction(journal, target != nullptr ? target : "");
  }
  std::vector<std::string>& journal;
};

}  // namespace Omber::AppEngine::Testing
