// The chart library: a chart container (a window) holding paints. Frame paints are
// plotting areas with axes, chart paints are series drawn in a frame from a
// ChartData table, extend paints are lists, labels, menus, scroll bars and other
// decorations placed in pixels, and the splash shows a title over the container
// while data loads. A paint's look and behaviour are set through named, typed
// attributes. Drawing objects (fonts, pens, brushes, image lists) are
// reference-counted.
//
// Colours: COLORREF (0x00BBGGRR) for GDI objects, controls and colour attributes;
// 32-bit ARGB (0xAARRGGBB) for the GDI+ pens and brushes (UIPlusPen, UIPlusBrush).
//
// Threads: the library is used on the user-interface thread. The exception is the
// splash (EnableSplash, SetSplashTitle and their getters), which download workers
// update while the UI thread draws: it is guarded internally.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "host/ChartData.h"
#include "host/Types.h"

namespace Quillon {
namespace UI {

// ---------------------------------------------------------------------------
// Reference-counted drawing objects
// ---------------------------------------------------------------------------

// Objects start with one reference, owned by the creator. AddRef and Release are
// thread-safe; the last Release deletes the object. Objects live on the heap only
// (constructors are not public).
class RefCountBase {
 public:
  long AddRef() { return ++refs_; }
  long Release() {
    long n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  long GetRefCount() const { return refs_.load(); }

 protected:
  RefCountBase() = default;
  virtual ~RefCountBase() = default;
  RefCountBase(const RefCountBase&) = delete;
  RefCountBase& operator=(const RefCountBase&) = delete;

 private:
  std::atomic<long> refs_{1};
};

// Creation flags of UIFont.
enum : DWORD {
  UIFONT_ITALIC = 0x01,
  UIFONT_UNDERLINE = 0x02,
  UIFONT_STRIKEOUT = 0x04,
};

// A GDI-style font. height < 0: character height in pixels; height > 0: cell
// height in pixels (characters are drawn at about 80% of it).
class UIFont : public RefCountBase {
 public:
  static UIFont* Create(const std::string& face, int height, int weight = 400, DWORD flags = 0);
  const std::string& GetFace() const { return face_; }
  int GetHeight() const { return height_; }
  int GetWeight() const { return weight_; }
  DWORD GetFlags() const { return flags_; }
  // Pixel size of the characters.
  virtual double GetPixelSize() const;

 protected:
  UIFont(const std::string& face, int height, int weight, DWORD flags)
      : face_(face), height_(height), weight_(weight), flags_(flags) {}

 private:
  std::string face_;
  int height_;
  int weight_;
  DWORD flags_;
};

// A GDI+ font: size in points at 96 dpi; style bits 1 bold, 2 italic, 4 underline.
class UIPlusFont : public UIFont {
 public:
  static UIPlusFont* Create(const std::string& face, float size, int style = 0);
  float GetSize() const { return size_; }
  double GetPixelSize() const override { return size_ * 96.0 / 72.0; }

 protected:
  UIPlusFont(const std::string& face, float size, int style);

 private:
  float size_;
};

// Pen styles of UIPen (GDI values).
enum : int { UIPEN_SOLID = 0, UIPEN_DASH = 1, UIPEN_DOT = 2, UIPEN_NULL = 5 };

// A pen. Colour held as ARGB; width in pixels.
class UIPen : public RefCountBase {
 public:
  // GDI pen: style, width, COLORREF colour (opaque).
  static UIPen* Create(int style, int width, COLORREF color);
  int GetStyle() const { return style_; }
  double GetWidth() const { return width_; }
  uint32_t GetARGB() const { return argb_; }

 protected:
  UIPen(int style, double width, uint32_t argb) : style_(style), width_(width), argb_(argb) {}

 private:
  int style_;
  double width_;
  uint32_t argb_;
};

// A GDI+ pen: ARGB colour and a fractional width.
class UIPlusPen : public UIPen {
 public:
  static UIPlusPen* Create(uint32_t argb, float width);

 protected:
  UIPlusPen(uint32_t argb, float width) : UIPen(UIPEN_SOLID, width, argb) {}
};

// A brush. Solid brushes have one colour; gradient brushes two (from top to bottom).
class UIBrush : public RefCountBase {
 public:
  // GDI solid brush of a COLORREF colour (opaque).
  static UIBrush* CreateSolid(COLORREF color);
  uint32_t GetARGB() const { return argb_; }
  virtual bool IsGradient() const { return false; }
  virtual uint32_t GetARGB2() const { return argb_; }

 protected:
  explicit UIBrush(uint32_t argb) : argb_(argb) {}
  void SetARGB(uint32_t argb) { argb_ = argb; }

 private:
  uint32_t argb_;
};

// A GDI+ solid brush of an ARGB colour.
class UIPlusBrush : public UIBrush {
 public:
  static UIPlusBrush* Create(uint32_t argb);

 protected:
  explicit UIPlusBrush(uint32_t argb) : UIBrush(argb) {}
};

namespace GDI {
// A vertical gradient between two COLORREF colours.
class GradientBrush : public UIBrush {
 public:
  static GradientBrush* Create(COLORREF from = 0xFFFFFF, COLORREF to = 0xFFFFFF);
  void SetColor(COLORREF from, COLORREF to);
  bool IsGradient() const override { return true; }
  uint32_t GetARGB2() const override { return argb2_; }

 protected:
  GradientBrush(COLORREF from, COLORREF to);

 private:
  uint32_t argb2_;
};
}  // namespace GDI

// A list of pictures loaded from image files (PNG; ICO with PNG or 24/32-bit
// bitmap entries). Every added file takes the next index, also when it is missing
// or cannot be decoded: the slot then stays empty and draws nothing, so image
// numbers stay stable.
class ImageFileList : public RefCountBase {
 public:
  // cx, cy: the size pictures are drawn at (0: their own size); flags, initial and
  // grow are kept for callers that pass them.
  static ImageFileList* Create(int cx = 0, int cy = 0, unsigned flags = 0, int initial = 0, int grow = 0);
  // Adds the picture in path; returns its index.
  int AddFile(const std::string& path);
  // Adds every file of dir whose name matches pattern ('*' and '?' wildcards), in
  // natural name order (TopM2.png before TopM10.png); returns how many were added.
  int AddFiles(const std::string& dir, const std::string& pattern);
  int GetCount() const { return (int)images_.size(); }
  bool IsLoaded(int index) const;
  const std::string& GetPath(int index) const;
  int GetWidth() const { return cx_; }
  int GetHeight() const { return cy_; }

  // Decoded picture: premultiplied ARGB32 pixels, row by row.
  struct Picture {
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
  };
  const Picture* GetPicture(int index) const;

 protected:
  ImageFileList(int cx, int cy) : cx_(cx), cy_(cy) {}

 private:
  int cx_, cy_;
  std::vector<Picture> images_;
};

// ---------------------------------------------------------------------------
// Paints and attributes
// ---------------------------------------------------------------------------

class ChartContainer;
class IPainting;
class IFramePainting;
class IChartPainting;
class IExtendPainting;
class ISplashPainting;

enum class AttributeKind { None, Int, Color, Double, Text, Font, Pen, Brush, ImageList, Data, Pointer };

const char* AttributeKindName(AttributeKind kind);
// The kind the library expects for a known attribute name; None for names it does
// not know (those accept any kind).
AttributeKind KnownAttributeKind(const std::string& name);

enum class PaintClass { Frame, Chart, Extend, Splash };

// A paint with named typed attributes. SetAttribute stores the value under its
// kind; for a name the library knows it refuses a value of another kind (returns
// false and keeps the old value). Int and Color are both 32-bit integers and read
// as each other; an integer given for a Double attribute is stored as a double.
// Fonts, pens, brushes and image lists are referenced while stored.
class IPainting {
 public:
  virtual ~IPainting();
  IPainting(const IPainting&) = delete;
  IPainting& operator=(const IPainting&) = delete;

  PaintClass GetPaintClass() const { return class_; }
  // Frame kind, chart type, extend type code or splash kind.
  int GetType() const { return type_; }
  const std::string& GetName() const { return name_; }
  ChartContainer* GetContainer() const { return container_; }

  void Show(BOOL show) { visible_ = show != FALSE; }
  BOOL IsVisible() const { return visible_ ? TRUE : FALSE; }
  // Position after the container's last layout.
  RECT GetRect() const { return rect_; }

  template <class T, typename std::enable_if<std::is_integral<T>::value, int>::type = 0>
  bool SetAttribute(const std::string& name, T value) {
    bool color = std::is_unsigned<T>::value && sizeof(T) == 4;
    return SetInteger(name, (int64_t)value, color);
  }
  bool SetAttribute(const std::string& name, double value);
  bool SetAttribute(const std::string& name, float value) { return SetAttribute(name, (double)value); }
  bool SetAttribute(const std::string& name, const std::string& value);
  bool SetAttribute(const std::string& name, const char* value) {
    return SetAttribute(name, std::string(value ? value : ""));
  }
  bool SetAttribute(const std::string& name, UIFont* value);
  bool SetAttribute(const std::string& name, UIPen* value);
  bool SetAttribute(const std::string& name, UIBrush* value);
  bool SetAttribute(const std::string& name, ImageFileList* value);
  bool SetAttribute(const std::string& name, ChartData* value);
  bool SetAttribute(const std::string& name, void* value);
  // Stores "none" (a null of the attribute's known kind, else a null pointer).
  bool SetAttribute(const std::string& name, std::nullptr_t);
  bool RemoveAttribute(const std::string& name);

  // Reads into out; false when the attribute is missing or of another kind.
  bool GetAttribute(const std::string& name, int& out) const;
  bool GetAttribute(const std::string& name, unsigned& out) const;
  bool GetAttribute(const std::string& name, double& out) const;
  bool GetAttribute(const std::string& name, std::string& out) const;
  bool GetAttribute(const std::string& name, UIFont*& out) const;
  bool GetAttribute(const std::string& name, UIPen*& out) const;
  bool GetAttribute(const std::string& name, UIBrush*& out) const;
  bool GetAttribute(const std::string& name, ImageFileList*& out) const;
  bool GetAttribute(const std::string& name, ChartData*& out) const;
  bool GetAttribute(const std::string& name, void*& out) const;

  bool HasAttribute(const std::string& name) const;
  AttributeKind GetAttributeKind(const std::string& name) const;
  std::vector<std::string> GetAttributeNames() const;

  // Typed getters: the default when missing or of another kind.
  int GetInt(const std::string& name, int def = 0) const;
  COLORREF GetColor(const std::string& name, COLORREF def = 0) const;
  double GetDouble(const std::string& name, double def = 0) const;
  // Any numeric attribute (Int, Color or Double) as a double.
  double GetNumber(const std::string& name, double def = 0) const;
  std::string GetText(const std::string& name, const std::string& def = "") const;
  UIFont* GetFont(const std::string& name) const;
  UIPen* GetPen(const std::string& name) const;
  UIBrush* GetBrush(const std::string& name) const;
  ImageFileList* GetImageList(const std::string& name) const;
  ChartData* GetData(const std::string& name) const;
  void* GetPointer(const std::string& name) const;

 protected:
  IPainting(PaintClass cls, int type, const std::string& name, ChartContainer* container)
      : class_(cls), type_(type), name_(name), container_(container) {}

 private:
  friend class ChartContainer;
  struct Value {
    AttributeKind kind = AttributeKind::None;
    int64_t i = 0;
    double d = 0;
    std::string s;
    RefCountBase* obj = nullptr;
    void* ptr = nullptr;
  };
  bool SetInteger(const std::string& name, int64_t value, bool color);
  bool Store(const std::string& name, Value v);
  const Value* Find(const std::string& name, AttributeKind kind) const;

  PaintClass class_;
  int type_;
  std::string name_;
  ChartContainer* container_;
  bool visible_ = true;
  RECT rect_;
  std::map<std::string, Value> attrs_;
};

// ---------------------------------------------------------------------------
// Callbacks the module implements
// ---------------------------------------------------------------------------

// One line of a frame's axis labelling. Horizontal lines are placed at a Y value
// (value); vertical lines at an X point index (position).
struct tagFrameSplitInfo {
  double value = 0;
  int position = 0;
  COLORREF color = 0x666666;
  std::string text;       // left label (horizontal) or label under the point (vertical)
  std::string rightText;  // label on the right edge (horizontal lines only)
};

// Divides and labels a frame's axis. The library calls Split whenever it lays the
// frame out, before drawing; the operator fills the frame's horizontal (Y) or
// vertical (X) info lines and their count and may write the frame's range back
// ("Frame_Y_High_Data", "Frame_Y_Low_Data"). Returning false means no split: the
// frame then gets the library's default labels.
class IFrameSplitOperator {
 public:
  virtual ~IFrameSplitOperator() = default;
  virtual bool Split(IFramePainting* frame) = 0;
};

// Writes the text shown for an item of a chart paint (its tooltip). Returning
// false keeps the library's default text.
class IChangeStringFormat {
 public:
  virtual ~IChangeStringFormat() = default;
  virtual bool ChangeStringFormat(IChartPainting* chart, int index, double value, std::string& text) = 0;
};

// Fills the attributes of every paint the container creates (its look). Each step
// returns 1 when done, 0 on failure. The defaults do nothing and return 1.
class IPaintingResource {
 public:
  virtual ~IPaintingResource() = default;
  virtual int LoadSplashPaint(ISplashPainting* pSplashPaint);
  virtual int LoadChartPaint(IChartPainting* pChartPaint);
  virtual int LoadExtendPaint(IExtendPainting* pExtendPaint);
  virtual int LoadFramePaint(IFramePainting* pFramePaint);
};

// ---------------------------------------------------------------------------
// Paint kinds
// ---------------------------------------------------------------------------

// Pie items: the slice's value (a double) first; with "PieDrawInfo" 1 and items of
// at least kPieItemTextOffset + kPieItemTextBytes bytes, the slice's share in
// percent (a double at byte 8) and its text (UTF-8 at kPieItemTextOffset) are
// written beside the slice.
constexpr size_t kPieItemShareOffset = 8;
constexpr size_t kPieItemTextOffset = 16;
constexpr size_t kPieItemTextBytes = 192;

// A series drawn in a frame from a ChartData table whose items begin with a 64-bit
// double value (bar and line kinds). Type codes the library draws: 5 and 7 lines,
// 120 and 149 bars, 17 pie.
class IChartPainting : public IPainting {
 public:
  IFramePainting* GetFrame() const { return frame_; }
  ChartData* GetChartData() const { return data_; }
  void SetChartData(ChartData* data) { data_ = data; }
  // Value of item index (the item's leading double); false when the table is
  // missing, the index out of range or the item smaller than a double.
  bool GetValue(int index, double& value) const;
  // "InvalidValue" (double) marks items that are not drawn.
  bool IsInvalidValue(double value) const;

  void SetStringFormat(IChangeStringFormat* format) { format_ = format; }
  IChangeStringFormat* GetStringFormat() const { return format_; }
  // Tooltip text of item index: the formatter's text, else the value as "%.02f";
  // empty when there is no such item.
  std::string GetTooltipText(int index);

 private:
  friend class IFramePainting;
  IChartPainting(int type, const std::string& name, ChartContainer* c, IFramePainting* frame, ChartData* data)
      : IPainting(PaintClass::Chart, type, name, c), frame_(frame), data_(data) {}
  IFramePainting* frame_;
  ChartData* data_;
  IChangeStringFormat* format_ = nullptr;
};

// A plotting area. Top-level frames share the container's plotting rectangle (the
// client area minus the border), stacked from top to bottom in creation order; a
// sub-frame overlays its parent frame with a Y range of its own (a second axis).
class IFramePainting : public IPainting {
 public:
  ~IFramePainting() override;

  IChartPainting* CreateChartPaint(int type, const std::string& name, ChartData* data);
  BOOL RemoveChartPaint(IChartPainting* chart);
  const std::vector<IChartPainting*>& GetChartPaints() const { return charts_; }

  IFramePainting* CreateSubFramePaint(int kind, const std::string& name);
  IFramePainting* GetSubFrame() const { return sub_.get(); }
  IFramePainting* GetParentFrame() const { return parent_; }

  void SetYSplitOperator(IFrameSplitOperator* op) { ySplit_ = op; }
  void SetXSplitOperator(IFrameSplitOperator* op) { xSplit_ = op; }
  IFrameSplitOperator* GetYSplitOperator() const { return ySplit_; }
  IFrameSplitOperator* GetXSplitOperator() const { return xSplit_; }

  // Axis info lines. Set...Info(i) grows the table as needed; the count says how
  // many of the lines are drawn.
  void SetHorizontalInfo(int i, const tagFrameSplitInfo& info);
  tagFrameSplitInfo* GetHorizontalInfo(int i);
  void SetHorizontalInfoCount(int n);
  int GetHorizontalInfoCount() const { return hCount_; }
  void SetVerticalInfo(int i, const tagFrameSplitInfo& info);
  tagFrameSplitInfo* GetVerticalInfo(int i);
  void SetVerticalInfoCount(int n);
  int GetVerticalInfoCount() const { return vCount_; }

  int GetFrameWidth() const { return GetRect().right - GetRect().left; }
  int GetFrameHeight() const { return GetRect().bottom - GetRect().top; }
  // Number of X points: "Frame_XPoint_Count" when set, else the largest item count
  // of the frame's series.
  int GetXPointCount() const;
  // The Y range drawn: "Frame_Y_High_Data" / "Frame_Y_Low_Data" when high > low,
  // else the range of the visible series' values (0 included).
  void GetYRange(double& high, double& low) const;
  // Pixel centre of X point i and pixel row of value v inside the frame.
  double XPosition(int i) const;
  double YPosition(double v) const;

 private:
  friend class ChartContainer;
  IFramePainting(int kind, const std::string& name, ChartContainer* c, IFramePainting* parent)
      : IPainting(PaintClass::Frame, kind, name, c), parent_(parent) {}
  void RunSplit();
  void DefaultSplitY();
  void DefaultSplitX();

  IFramePainting* parent_;
  std::unique_ptr<IFramePainting> sub_;
  std::vector<IChartPainting*> charts_;
  std::vector<std::unique_ptr<IChartPainting>> ownedCharts_;
  IFrameSplitOperator* ySplit_ = nullptr;
  IFrameSplitOperator* xSplit_ = nullptr;
  std::vector<tagFrameSplitInfo> hInfo_, vInfo_;
  int hCount_ = 0, vCount_ = 0;
};

// Extend type codes the library draws in their own way.
enum : int {
  CHART_EXTEND_SPLIT_LINE_TYPE = 10037,
  CHART_EXTEND_MULTILINE_LIST_TYPE = 10082,
  CHART_EXTEND_FRAME_LIST_TYPE = 10132,
  CHART_EXTEND_FRAME_MENU_TYPE = 10138,
  CHART_EXTEND_SCROLLBAR_TYPE = 10198,
  CHART_EXTEND_LABEL_LIST_TYPE = 10199,
  CHART_EXTEND_MENU_LIST_TYPE = 10201,
  CHART_EXTEND_PICTURE_TYPE = 10001,
};

// A paint placed in pixels by "Chart_Extend_Left", "Chart_Extend_Top",
// "Chart_Extend_Right" and "Chart_Extend_bottom", against the container's client
// area. Left and top are offsets from the left and top edges. A right (bottom)
// above 0 is a width (height); 0 or below counts from the right (bottom) edge
// with 0 and -1 reaching it: right edge = client width + min(right + 1, 0).
//
// A list paint (type 10082, or any paint with "V_List_Count") asks its data for the
// cells: GetItem(row, col) and GetIndex(row) of rows "CE_L_DataOffset" onwards.
class IExtendPainting : public IPainting {
 public:
  ChartData* GetChartData() const { return data_; }
  void SetChartData(ChartData* data) { data_ = data; }

  // Position rule above, against a client area of w x h.
  RECT ResolveRect(int w, int h) const;

  bool IsList() const;
  // List columns (caption and width in pixels).
  void SetColumnCount(int n);
  int GetColumnCount() const { return (int)columns_.size(); }
  void SetColumn(int col, const std::string& caption, int width);
  std::string GetColumnCaption(int col) const;
  int GetColumnWidth(int col) const;
  // Row height in pixels: "CE_FL_Item_Height" when set, else the list default.
  int GetRowHeight() const;
  // The cell as the data source gives it (the items of GetItem(row, col)); false
  // when there is no data or the source gives no item.
  bool GetListCell(int row, int col, std::vector<tagVirtualListItem>& items) const;
  // The number shown in front of a row (GetIndex of the data source).
  int GetListRowNumber(int row) const;
  // Rows drawn in the current rectangle: [first, first + count).
  void GetVisibleRows(int& first, int& count) const;

 private:
  friend class ChartContainer;
  IExtendPainting(int type, const std::string& name, ChartContainer* c, ChartData* data)
      : IPainting(PaintClass::Extend, type, name, c), data_(data) {}
  ChartData* data_;
  struct Column {
    std::string caption;
    int width = 100;
  };
  std::vector<Column> columns_;
};

// The splash drawn over the container while data loads. Kind 2 is the library's
// title splash.
class ISplashPainting : public IPainting {
 private:
  friend class ChartContainer;
  ISplashPainting(int kind, ChartContainer* c) : IPainting(PaintClass::Splash, kind, "CHART_SPLASH", c) {}
};

// Tooltip window settings of a container.
class ChartTooltip {
 public:
  explicit ChartTooltip(DWORD style) : style_(style) {}
  DWORD GetStyle() const { return style_; }
  void SetField(int id, int value) { fields_[id] = value; }
  int GetField(int id, int def = 0) const;

 private:
  DWORD style_;
  std::map<int, int> fields_;
};

// Rounds [low, high] outwards to round steps with exactly `intervals` intervals
// (intervals + 1 lines); step receives (high - low) / intervals. A range with
// high <= low is widened around low first.
void FrameSplitInteger(double& high, double& low, int intervals, double* step = nullptr);

// ---------------------------------------------------------------------------
// The container
// ---------------------------------------------------------------------------

class ChartContainer {
 public:
  ChartContainer();
  ~ChartContainer();
  ChartContainer(const ChartContainer&) = delete;
  ChartContainer& operator=(const ChartContainer&) = delete;

  // Creates the container's window as a child of parent at rc (parent coordinates).
  BOOL Create(HWND parent, const RECT& rc, UINT id = 0);
  HWND GetSafeHwnd() const { return hwnd_; }
  UINT GetId() const { return id_; }

  // Margins of the plotting rectangle inside the client area.
  void SetBorder(int left, int top, int right, int bottom);
  RECT GetBorder() const { return border_; }

  // Splash. Thread-safe; the observer (if any) is called after every change, on the
  // thread that made it, with the new state.
  void EnableSplash(BOOL enable);
  BOOL IsSplashEnabled() const;
  void SetSplashTitle(const std::string& title);
  std::string GetSplashTitle() const;
  using SplashObserver = std::function<void(bool enabled, const std::string& title)>;
  void SetSplashObserver(SplashObserver observer);
  // Process-wide listener told of the splash changes of every container (a host
  // program showing download progress); null to stop.
  using SplashListener = std::function<void(ChartContainer* container, bool enabled, const std::string& title)>;
  static void SetSplashListener(SplashListener listener);
  ISplashPainting* GetSplashPaint() { return splash_.get(); }

  void EnableCapture(BOOL enable) { capture_ = enable != FALSE; }
  BOOL IsCaptureEnabled() const { return capture_; }
  void EnableDrawPicture(BOOL enable) { drawPicture_ = enable != FALSE; }
  BOOL IsDrawPictureEnabled() const { return drawPicture_; }
  void EnableCorssCursor(BOOL enable) { crossCursor_ = enable != FALSE; }
  BOOL IsCorssCursorEnabled() const { return crossCursor_; }
  void EnableGDIPlus(BOOL enable) { gdiPlus_ = enable != FALSE; }
  BOOL IsGDIPlusEnabled() const { return gdiPlus_; }
  // Turns the mouse selection rectangle off.
  void CloseSelectRect() { selectRect_ = false; }
  BOOL IsSelectRectEnabled() const { return selectRect_; }
  void SetBackgroundColor(COLORREF color) { background_ = color; }
  COLORREF GetBackgroundColor() const { return background_; }

  // The resource is asked to load every paint created after this call, and the
  // splash at once. Not owned.
  void SetPaintingResource(IPaintingResource* resource);
  IPaintingResource* GetPaintingResource() const { return resource_; }

  void SetTooltipType(int type) { tooltipType_ = type; }
  int GetTooltipType() const { return tooltipType_; }
  ChartTooltip* CreateTooltip(DWORD style);
  ChartTooltip* GetTooltip() const { return tooltip_.get(); }

  // Null when the container has no window or kind / type code is not positive.
  IFramePainting* CreateChartFramePaint(int kind, const std::string& name);
  IExtendPainting* CreateChartExtendPaint(int typeCode, const std::string& name, ChartData* data);
  // Removes and deletes a paint of this container: a frame (with its sub-frame and
  // series), a sub-frame, a series or an extend paint. FALSE when it is not one
  // (also for a paint removed before).
  BOOL RemovePaint(IPainting* paint);

  // The first paint with this name (frames, sub-frames, series, then extends).
  IPainting* FindPaint(const std::string& name) const;
  // Every paint: each frame followed by its series and sub-frame (with its series),
  // then the extend paints, in creation order.
  std::vector<IPainting*> GetPaints() const;
  const std::vector<IFramePainting*>& GetFramePaints() const { return frames_; }
  const std::vector<IExtendPainting*>& GetExtendPaints() const { return extends_; }

  // Follows the window's client size and lays the paints out again.
  void SizeChange();
  void SizeChange(int cx, int cy);
  // Lays paints out for the current size and runs the frames' split operators.
  void RecalcLayout();
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // Client area minus the border.
  RECT GetPlotRect() const;

  // The visible paint at pt (client coordinates): extend paints above frames, later
  // ones above earlier ones. Null when none.
  IPainting* HitTest(POINT pt) const;

  // Draws the container (and the controls placed on its window) into a PNG file.
  BOOL SaveToFile(const std::string& path);

 private:
  friend class IFramePainting;
  void LoadPaint(IPainting* paint);
  void NotifySplash();

  HWND hwnd_ = nullptr;
  UINT id_ = 0;
  RECT border_;
  int width_ = 0, height_ = 0;
  bool capture_ = false, drawPicture_ = false, crossCursor_ = false, gdiPlus_ = false, selectRect_ = true;
  COLORREF background_ = 0xFFFFFF;
  IPaintingResource* resource_ = nullptr;
  int tooltipType_ = 0;
  std::unique_ptr<ChartTooltip> tooltip_;
  std::unique_ptr<ISplashPainting> splash_;
  std::vector<IFramePainting*> frames_;
  std::vector<IExtendPainting*> extends_;
  std::vector<std::unique_ptr<IFramePainting>> ownedFrames_;
  std::vector<std::unique_ptr<IExtendPainting>> ownedExtends_;

  mutable std::mutex splashMutex_;  // guards the splash state below (set from workers)
  bool splashOn_ = false;
  std::string splashTitle_;
  SplashObserver splashObserver_;
};

typedef ChartContainer TavChart9;

}  // namespace UI
}  // namespace Quillon
