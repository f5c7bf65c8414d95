#include "chart/WidgetRegistry.h"

#include <algorithm>
#include <mutex>

namespace Quillon {
namespace UI {
namespace Widgets {

namespace {
// Never destroyed: controls held by other static objects unregister after the
// end of main.
struct Registry {
  std::mutex mutex;  // guards trees and grids
  std::vector<TavTreeCtrl*> trees;
  std::vector<TavGrid9*> grids;
};
Registry& Get() {
  static Registry* r = new Registry();
  return *r;
}

template <class T>
void Erase(std::vector<T*>& v, T* p) {
  v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

void AddTree(TavTreeCtrl* tree) {
  std::lock_guard<std::mutex> lock(Get().mutex);
  Get().trees.push_back(tree);
}
void RemoveTree(TavTreeCtrl* tree) {
  std::lock_guard<std::mutex> lock(Get().mutex);
  Erase(Get().trees, tree);
}
std::vector<TavTreeCtrl*> Trees() {
  std::lock_guard<std::mutex> lock(Get().mutex);
  return Get().trees;
}

void AddGrid(TavGrid9* grid) {
  std::lock_guard<std::mutex> lock(Get().mutex);
  Get().grids.push_back(grid);
}
void RemoveGrid(TavGrid9* grid) {
  std::lock_guard<std::mutex> lock(Get().mutex);
  Erase(Get().grids, grid);
}
std::vector<TavGrid9*> Grids() {
  std::lock_guard<std::mutex> lock(Get().mutex);
  return Get().grids;
}

}  // namespace Widgets
}  // namespace UI
}  // namespace Quillon
