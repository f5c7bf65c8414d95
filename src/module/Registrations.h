// The module's window-module types and panel kinds, entered into the host when the
// library loads.
#pragma once

#include <string>
#include <vector>

#include "host/Module.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

struct ModuleTypeRegistration {
  const char* typeName;
  const char* className;  // the class the type creates
  ModuleCreateFunc create;
  ModuleDestroyFunc destroy;
};

struct PanelKindRegistration {
  int kind;
  const char* className;
  PanelCreateFunc create;
  PanelDestroyFunc destroy;
};

const std::vector<ModuleTypeRegistration>& ModuleTypeRegistrations();
const std::vector<PanelKindRegistration>& PanelKindRegistrations();

// Stand-in for a type whose workspace is not part of this build yet: it opens,
// says so in the log and on its window, and does nothing else.
class UnavailableModule : public TavModule9 {
 public:
  explicit UnavailableModule(const char* className) : className_(className) {}
  BOOL OnCreate() override;
  const char* ClassName() const { return className_; }

 private:
  const char* className_;
};

class UnavailablePanel : public ORBPanelContainer {
 public:
  UnavailablePanel(int kind, const char* className) : ORBPanelContainer(kind), className_(className) {}
  BOOL CreatePanelContent(const ORBModuleParams& params, int flag) override;
  const char* ClassName() const { return className_; }

 private:
  const char* className_;
};

template <typename T>
TavModule9* CreateModuleOf() {
  return new T();
}
template <typename T>
void DestroyModuleOf(TavModule9* m) {
  delete static_cast<T*>(m);
}
template <typename T>
ORBPanelContainer* CreatePanelOf() {
  return new T();
}
template <typename T>
void DestroyPanelOf(ORBPanelContainer* p) {
  delete static_cast<T*>(p);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
