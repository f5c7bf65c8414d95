// Reading a jsoncpp array element by element in index order. The library keeps
// array elements in a tree keyed by index, so array[i] is a look-up per element;
// the cursor walks the tree once and gives the same elements.
#pragma once

#include <json/json.h>

namespace Quillon {
namespace ORB {
namespace VERDAN {

class JsonArrayCursor {
 public:
  explicit JsonArrayCursor(const Json::Value& array) : it_(array.begin()), end_(array.end()) {}

  // array[index] as the const operator[] gives it (null when there is no such
  // element), for indexes that never go down between calls.
  const Json::Value& At(Json::ArrayIndex index) {
    while (it_ != end_ && it_.index() < index) ++it_;
    return it_ != end_ && it_.index() == index ? *it_ : Json::Value::nullSingleton();
  }

 private:
  Json::Value::const_iterator it_, end_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
