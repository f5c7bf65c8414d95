// Paints and their named, typed attributes.
#include <cstring>

#include "host/Chart.h"

namespace Quillon {
namespace UI {
namespace {

// Pairs an attribute name with the kind Store requires for it.
struct KnownName {
  const char* name;
  AttributeKind kind;
};

// Attribute names the library knows, with the kind each takes.
const KnownName kKnown[] = {
    // placement and state of extend paints
    {"Chart_Extend_Left", AttributeKind::Int},
    {"Chart_Extend_Top", AttributeKind::Int},
    {"Chart_Extend_Right", AttributeKind::Int},
    {"Chart_Extend_bottom", AttributeKind::Int},
    {"Chart_Extend_Text", AttributeKind::Text},
    {"Chart_Extend_Title2", AttributeKind::Text},
    {"Chart_Extend_Ptr_ImageList", AttributeKind::ImageList},
    {"Chart_Extend_Ref_Ptr_ImageList", AttributeKind::ImageList},
    {"CE_L_ScrollbarV_ImageList", AttributeKind::ImageList},
    {"CE_L_ScrollbarH_ImageList", AttributeKind::ImageList},
    {"CE_SystemMenu_Data", AttributeKind::Data},
    {"Chart_Extend_Edit_Search_Operation", AttributeKind::Pointer},
    {"Chart_Extend_Edit_Async_Search", AttributeKind::Int},
    {"Chart_Extend_Scrollbar_Max_Pos", AttributeKind::Int},
    {"Chart_Extend_Scrollbar_Pos", AttributeKind::Int},
    // lists and menus
    {"V_List_Count", AttributeKind::Int},
    {"CE_Status_id", AttributeKind::Int},
    {"CE_Sel_MainMenu_Index", AttributeKind::Int},
    {"CE_Sel_SecondMenu_Index", AttributeKind::Int},
    {"CE_FM_Search_Type", AttributeKind::Int},
    {"CE_FL_Item_Height", AttributeKind::Int},
    {"CE_L_Select_Index", AttributeKind::Int},
    {"CE_L_DataOffset", AttributeKind::Int},
    {"CE_L_Sel_Nothing", AttributeKind::Int},
    {"CE_L_Click_Select_Row", AttributeKind::Int},
    {"CE_L_Scrollbar_Type", AttributeKind::Int},
    {"CE_L_Header_ShowHand", AttributeKind::Int},
    {"CE_L_Row_Interval", AttributeKind::Int},
    {"CE_B_Fix_Header_Height", AttributeKind::Int},
    {"CE_B_Enable_HScrollbar", AttributeKind::Int},
    {"CE_B_HRow_Spitline", AttributeKind::Int},
    {"CE_B_HColumn_Spitline", AttributeKind::Int},
    {"CE_B_Row_Spitline", AttributeKind::Int},
    {"CE_B_Column_Spitline", AttributeKind::Int},
    {"CE_B_ExtendList_SIndex", AttributeKind::Int},
    {"CE_MenuList_SelMenuIndex", AttributeKind::Int},
    {"CE_LabelList_Type", AttributeKind::Int},
    {"Chart_Extend_Brush_BG", AttributeKind::Brush},
    {"Chart_Extend_Brush_Selected", AttributeKind::Brush},
    {"Chart_Extend_Brush_Item", AttributeKind::Brush},
    {"Chart_Extend_BG_Sel_GDIBrush", AttributeKind::Brush},
    {"Chart_Extend_Pen_Border", AttributeKind::Pen},
    {"Chart_Extend_Pen_Selected_Border", AttributeKind::Pen},
    {"Chart_Extend_HPEN_Border", AttributeKind::Pen},
    {"CE_P_Border2", AttributeKind::Pen},
    {"Chart_Extend_Title_Color", AttributeKind::Color},
    {"Chart_Extend_Text_Color", AttributeKind::Color},
    {"Chart_Extend_Text_Color2", AttributeKind::Color},
    {"Chart_Extend_Disable_Color", AttributeKind::Color},
    {"CE_CLR_Text3", AttributeKind::Color},
    {"CE_BG_Header_BG", AttributeKind::Color},
    {"CE_BG_Item_Bg_Color1", AttributeKind::Color},
    {"CE_BG_Item_Bg_color2", AttributeKind::Color},
    {"Chart_Extend_HFONT_TITLE", AttributeKind::Font},
    {"Chart_Extend_HFONT_Text", AttributeKind::Font},
    {"Chart_Extend_Title_Font", AttributeKind::Font},
    {"Chart_Extend_Title_Font2", AttributeKind::Font},
    {"Chart_Extend_Title_Font3", AttributeKind::Font},
    {"CE_D_BUBBLE_X_MAX", AttributeKind::Double},
    {"CE_D_BUBBLE_X_MIN", AttributeKind::Double},
    {"CE_D_BUBBLE_Y_MAX", AttributeKind::Double},
    {"CE_D_BUBBLE_Y_MIN", AttributeKind::Double},
    // frames
    {"Frame_XPoint_Count", AttributeKind::Int},
    {"Frame_Y_High_Data", AttributeKind::Double},
    {"Frame_Y_Low_Data", AttributeKind::Double},
    {"CF_D_SplitInterval", AttributeKind::Double},
    {"Frame_BG_Brush", AttributeKind::Brush},
    {"Frame_Data_BG_Brush", AttributeKind::Brush},
    {"Frame_Border_Pen", AttributeKind::Pen},
    // splash
    {"Chart_Splash_BG_Color1", AttributeKind::Color},
    {"Chart_Splash_BG_Color2", AttributeKind::Color},
    {"Chart_Splash_Info_Color", AttributeKind::Color},
    {"Chart_Splash_Info_HFONT", AttributeKind::Font},
    // series
    {"LineEPointWidth", AttributeKind::Int},
    {"PointRadius", AttributeKind::Int},
    {"EanbleMouvemove", AttributeKind::Int},
    {"PieDrawInfo", AttributeKind::Int},
    {"EnableSelect", AttributeKind::Int},
    {"INVALID_HANDLE_STYLE", AttributeKind::Int},
    {"InvalidValue", AttributeKind::Double},
    {"LinePen", AttributeKind::Pen},
    {"LineBGPen", AttributeKind::Pen},
    {"BarBorderPen", AttributeKind::Pen},
    {"BarBorderSelPen", AttributeKind::Pen},
    {"PointBrush", AttributeKind::Brush},
    {"PointSelBrush", AttributeKind::Brush},
    {"BarBrush", AttributeKind::Brush},
    {"BarSelBrush", AttributeKind::Brush},
};

// Int and Color share the integer slot and are interchangeable when storing and reading.
bool IsIntegerKind(AttributeKind k) { return k == AttributeKind::Int || k == AttributeKind::Color; }

}  // namespace

const char* AttributeKindName(AttributeKind kind) {
  switch (kind) {
    case AttributeKind::None:
      return "none";
    case AttributeKind::Int:
      return "int";
    case AttributeKind::Color:
      return "color";
    case AttributeKind::Double:
      return "double";
    case AttributeKind::Text:
      return "text";
    case AttributeKind::Font:
      return "font";
    case AttributeKind::Pen:
      return "pen";
    case AttributeKind::Brush:
      return "brush";
    case AttributeKind::ImageList:
      return "imagelist";
    case AttributeKind::Data:
      return "data";
    case AttributeKind::Pointer:
      return "pointer";
  }
  // Reached only for values outside the enumerators.
  return "none";
}

AttributeKind KnownAttributeKind(const std::string& name) {
  // Names in kKnown come first; unknown names return None, which lets Store accept any kind for
  // them. The second prefix test is needed because PieBGShadow_ differs from PieBG_ at its sixth
  // character, so PieBGShadow_2 is a Brush too.
  for (const KnownName& k : kKnown)
    if (name == k.name) return k.kind;
  // Pie slice brushes "PieBG_%d" and "PieBGShadow_%d".
  if (name.compare(0, 6, "PieBG_") == 0 || name.compare(0, 12, "PieBGShadow_") == 0) return AttributeKind::Brush;
  return AttributeKind::None;
}

// ---------------------------------------------------------------------------

IPainting::~IPainting() {
  // Releases the one reference each object attribute took in Store.
  for (auto& kv : attrs_)
    if (kv.second.obj) kv.second.obj->Release();
}

bool IPainting::Store(const std::string& name, Value v) {
  AttributeKind want = KnownAttributeKind(name);
  // A known name given another kind is adapted or refused: Int and Color are relabelled to the
  // known kind, integers become Double for double names, and anything else returns false with
  // nothing changed. SetInteger on InvalidValue with -1 thus stores -1.0, while a pen under a
  // Brush name is refused. Unknown names keep the kind they were given.
  if (want != AttributeKind::None && want != v.kind) {
    if (IsIntegerKind(want) && IsIntegerKind(v.kind)) {
      v.kind = want;
    } else if (want == AttributeKind::Double && IsIntegerKind(v.kind)) {
      v.kind = AttributeKind::Double;
      v.d = (double)v.i;
    } else {
      return false;
    }
  }
  // The new object gains its reference before the old one is released, so storing the same object
  // again cannot free it.
  if (v.obj) v.obj->AddRef();
  auto it = attrs_.find(name);
  if (it != attrs_.end()) {
    RefCountBase* old = it->second.obj;
    it->second = std::move(v);
    if (old) old->Release();
  } else {
    attrs_.emplace(name, std::move(v));
  }
  return true;
}

// color chooses the Color kind; a known name still overrides that choice.
bool IPainting::SetInteger(const std::string& name, int64_t value, bool color) {
  Value v;
  v.kind = color ? AttributeKind::Color : AttributeKind::Int;
  // The full 64-bit value is kept; the int and unsigned getters narrow it on read.
  v.i = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, double value) {
  Value v;
  v.kind = AttributeKind::Double;
  v.d = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, const std::string& value) {
  Value v;
  v.kind = AttributeKind::Text;
  v.s = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, UIFont* value) {
  Value v;
  v.kind = AttributeKind::Font;
  // Object kinds keep the pointer in obj and gain a reference in Store; a null pointer stores an
  // empty slot of that kind.
  v.obj = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, UIPen* value) {
  Value v;
  v.kind = AttributeKind::Pen;
  v.obj = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, UIBrush* value) {
  Value v;
  v.kind = AttributeKind::Brush;
  v.obj = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, ImageFileList* value) {
  Value v;
  v.kind = AttributeKind::ImageList;
  v.obj = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, ChartData* value) {
  Value v;
  v.kind = AttributeKind::Data;
  // ChartData goes in ptr and, like void*, takes no reference.
  v.ptr = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, void* value) {
  Value v;
  v.kind = AttributeKind::Pointer;
  v.ptr = value;
  return Store(name, std::move(v));
}

bool IPainting::SetAttribute(const std::string& name, std::nullptr_t) {
  // Known object and pointer kinds store an empty value of their own kind, and unknown names an
  // empty Pointer; the matching getters then succeed with a null result.
  AttributeKind k = KnownAttributeKind(name);
  switch (k) {
    case AttributeKind::Font:
    case AttributeKind::Pen:
    case AttributeKind::Brush:
    case AttributeKind::ImageList:
    case AttributeKind::Data:
    case AttributeKind::Pointer: {
      Value v;
      v.kind = k;
      return Store(name, std::move(v));
    }
    case AttributeKind::None: {
      Value v;
      v.kind = AttributeKind::Pointer;
      return Store(name, std::move(v));
    }
    default:
      return false;  // a number or text attribute has no "none"
  }
}

bool IPainting::RemoveAttribute(const std::string& name) {
  auto it = attrs_.find(name);
  // The entry is erased before the release, so no attribute refers to the object while Release
  // runs.
  if (it == attrs_.end()) return false;
  RefCountBase* old = it->second.obj;
  attrs_.erase(it);
  if (old) old->Release();
  return true;
}

const IPainting::Value* IPainting::Find(const std::string& name, AttributeKind kind) const {
  auto it = attrs_.find(name);
  if (it == attrs_.end()) return nullptr;
  const Value& v = it->second;
  // Kinds must match exactly except that Int and Color read each other; a Double value is not
  // returned to the int getter, nor an integer to the double one.
  if (v.kind == kind || (IsIntegerKind(kind) && IsIntegerKind(v.kind))) return &v;
  return nullptr;
}

bool IPainting::GetAttribute(const std::string& name, int& out) const {
  const Value* v = Find(name, AttributeKind::Int);
  if (!v) return false;
  out = (int)v->i;
  return true;
}

bool IPainting::GetAttribute(const std::string& name, unsigned& out) const {
  const Value* v = Find(name, AttributeKind::Color);
  if (!v) return false;
  // Reads Int values as well as Color ones, as an unsigned colour.
  out = (unsigned)v->i;
  return true;
}

bool IPainting::GetAttribute(const std::string& name, double& out) const {
  const Value* v = Find(name, AttributeKind::Double);
  if (!v) return false;
  out = v->d;
  return true;
}

bool IPainting::GetAttribute(const std::string& name, std::string& out) const {
  const Value* v = Find(name, AttributeKind::Text);
  if (!v) return false;
  out = v->s;
  return true;
}

bool IPainting::GetAttribute(const std::string& name, UIFont*& out) const {
  const Value* v = Find(name, AttributeKind::Font);
  if (!v) return false;
  out = static_cast<UIFont*>(v->obj);
  return true;
}

bool IPainting::GetAttribute(const std::string& name, UIPen*& out) const {
  const Value* v = Find(name, AttributeKind::Pen);
  if (!v) return false;
  out = static_cast<UIPen*>(v->obj);
  return true;
}

bool IPainting::GetAttribute(const std::string& name, UIBrush*& out) const {
  const Value* v = Find(name, AttributeKind::Brush);
  if (!v) return false;
  out = static_cast<UIBrush*>(v->obj);
  return true;
}

bool IPainting::GetAttribute(const std::string& name, ImageFileList*& out) const {
  const Value* v = Find(name, AttributeKind::ImageList);
  if (!v) return false;
  out = static_cast<ImageFileList*>(v->obj);
  return true;
}

bool IPainting::GetAttribute(const std::string& name, ChartData*& out) const {
  const Value* v = Find(name, AttributeKind::Data);
  if (!v) return false;
  out = static_cast<ChartData*>(v->ptr);
  return true;
}

bool IPainting::GetAttribute(const std::string& name, void*& out) const {
  const Value* v = Find(name, AttributeKind::Pointer);
  if (!v) return false;
  out = v->ptr;
  return true;
}

// True for any stored entry, whatever its kind and even when it holds an empty object.
bool IPainting::HasAttribute(const std::string& name) const { return attrs_.count(name) != 0; }

// Reports the kind as stored, which for known names is always their known kind after Store.
AttributeKind IPainting::GetAttributeKind(const std::string& name) const {
  auto it = attrs_.find(name);
  return it == attrs_.end() ? AttributeKind::None : it->second.kind;
}

std::vector<std::string> IPainting::GetAttributeNames() const {
  std::vector<std::string> names;
  for (auto& kv : attrs_) names.push_back(kv.first);
  return names;
}

int IPainting::GetInt(const std::string& name, int def) const {
  // GetAttribute leaves out untouched when the name is missing or of another kind, so def comes
  // back then; the other getters below work the same way.
  GetAttribute(name, def);
  return def;
}

COLORREF IPainting::GetColor(const std::string& name, COLORREF def) const {
  unsigned v = def;
  GetAttribute(name, v);
  return v;
}

double IPainting::GetDouble(const std::string& name, double def) const {
  GetAttribute(name, def);
  return def;
}

// Unlike GetDouble, accepts integer kinds as well: an unknown name set with SetInteger to 5 reads
// 5.0 here but gives the default from GetDouble. Text and object kinds give def.
double IPainting::GetNumber(const std::string& name, double def) const {
  auto it = attrs_.find(name);
  if (it == attrs_.end()) return def;
  if (IsIntegerKind(it->second.kind)) return (double)it->second.i;
  if (it->second.kind == AttributeKind::Double) return it->second.d;
  return def;
}

std::string IPainting::GetText(const std::string& name, const std::string& def) const {
  std::string v = def;
  GetAttribute(name, v);
  return v;
}

UIFont* IPainting::GetFont(const std::string& name) const {
  // Returns nullptr when the name is missing, of another kind or stored empty; no reference is
  // added for the caller, so the attribute keeps ownership.
  UIFont* v = nullptr;
  GetAttribute(name, v);
  return v;
}

UIPen* IPainting::GetPen(const std::string& name) const {
  UIPen* v = nullptr;
  GetAttribute(name, v);
  return v;
}

UIBrush* IPainting::GetBrush(const std::string& name) const {
  UIBrush* v = nullptr;
  GetAttribute(name, v);
  return v;
}

ImageFileList* IPainting::GetImageList(const std::string& name) const {
  ImageFileList* v = nullptr;
  GetAttribute(name, v);
  return v;
}

ChartData* IPainting::GetData(const std::string& name) const {
  ChartData* v = nullptr;
  GetAttribute(name, v);
  return v;
}

void* IPainting::GetPointer(const std::string& name) const {
  void* v = nullptr;
  GetAttribute(name, v);
  return v;
}

// ---------------------------------------------------------------------------

int IPaintingResource::LoadSplashPaint(ISplashPainting*) { return 1; }
// The default loaders set nothing and return 1 for every paint.
int IPaintingResource::LoadChartPaint(IChartPainting*) { return 1; }
int IPaintingResource::LoadExtendPaint(IExtendPainting*) { return 1; }
int IPaintingResource::LoadFramePaint(IFramePainting*) { return 1; }

int ChartTooltip::GetField(int id, int def) const {
  // Ids without a field give def.
  auto it = fields_.find(id);
  return it == fields_.end() ? def : it->second;
}

}  // namespace UI
}  // namespace Quillon
