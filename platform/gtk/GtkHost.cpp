// GTK 3 windows of the reference host, the GLib source that runs the host loop,
// and the GTK dialog driver.
#include "gtk/GtkHost.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <vector>

#include "core/LoopHooks.h"
#include "host/Browser.h"
#include "host/KeyboardWizard.h"
#include "host/MDI.h"
#include "host/Window.h"
#include "window/Desktop.h"

#ifdef VERDAN_HAVE_WEBKIT
#include <webkit2/webkit2.h>
#endif

namespace Quillon {
namespace Host {
namespace Gtk {

namespace {

// ---- the host loop as a GLib source ----

struct LoopSource {
  // GLib requires the GSource to come first; the loop keeps no state of its own beyond it.
  GSource base;
};

// Returning TRUE makes GLib dispatch without polling: posted messages or a timer already due ask
// for an immediate dispatch with a zero timeout.
gboolean LoopPrepare(GSource*, gint* timeout) {
  if (HasPostedMessages()) {
    *timeout = 0;
    return TRUE;
  }
  int64_t next = MillisecondsToNextTimer();
  if (next == 0) {
    *timeout = 0;
    return TRUE;
  }
  *timeout = next < 0 ? -1 : (gint)std::min<int64_t>(next, G_MAXINT);
  return FALSE;
}

// Asked again after the poll, so messages posted or timers that fell due while GLib waited are
// dispatched in the same iteration.
gboolean LoopCheck(GSource*) { return HasPostedMessages() || MillisecondsToNextTimer() == 0; }

void SyncDirtyPages();

// Drains the host's messages, then lets each window with changed pages run its pages callback;
// G_SOURCE_CONTINUE keeps the source attached for the next iteration.
gboolean LoopDispatch(GSource*, GSourceFunc, gpointer) {
  MessageLoop::Instance().RunUntilIdle();
  SyncDirtyPages();  // pages follow the windows the messages moved, showed or filled
  return G_SOURCE_CONTINUE;
}

GSourceFuncs g_loopFuncs = {LoopPrepare, LoopCheck, LoopDispatch, nullptr, nullptr, nullptr};

// Every live window's Impl, added by the constructor and removed by the destructor; the loop,
// window changes, dialogs and menus search it.
std::vector<HostWindow::Impl*>& Windows() {
  static std::vector<HostWindow::Impl*> w;
  return w;
}

GtkWindow* MainParent();

// VERDAN_WINDOW_TRACE=1: every press and what lies under it, on standard error.
bool Trace() {
  // Read once and kept; only the first character is checked, so "1" and "10" both turn tracing on,
  // while "0" or an empty value leave it off.
  static const bool on = getenv("VERDAN_WINDOW_TRACE") && *getenv("VERDAN_WINDOW_TRACE") == '1';
  return on;
}

}  // namespace

// ---- the keyboard wizard ----

namespace {

// The wizard's list for the typed text, one line per row (its cells side by side).
void FillWizard(GtkListStore* store, const std::string& text) {
  // Typing into the wizard rebuilds its grid; column 1 stores each row's grid index so the chosen
  // list row maps back to a grid row for Choose.
  gtk_list_store_clear(store);
  auto& wizard = Quillon::ORB::Base::KeyboardWizard::Instance();
  wizard.Type(text);
  const auto& grid = wizard.GetGrid();
  for (int i = 0; i < grid.GetRowCount(); ++i) {
    std::string line;
    // Cells are joined with four spaces, e.g. cells "a" and "b" give "a    b".
    for (const auto& cell : grid.GetRow(i)->texts) line += (line.empty() ? "" : "    ") + cell;
    GtkTreeIter it;
    gtk_list_store_append(store, &it);
    gtk_list_store_set(store, &it, 0, line.c_str(), 1, i, -1);
  }
}

// Shared with the signal handlers by pointer; the struct lives on RunKeyboardWizard's stack, which
// stays valid because the dialog runs modally and is destroyed before that function returns.
struct WizardWidgets {
  GtkWidget* dialog;
  GtkWidget* entry;
  GtkWidget* list;
  GtkListStore* store;
};

void OnWizardChanged(GtkEditable*, gpointer data) {
  auto* w = static_cast<WizardWidgets*>(data);
  FillWizard(w->store, gtk_entry_get_text(GTK_ENTRY(w->entry)));
  // After each refill the first row is selected, so Enter takes the top match without touching the
  // list.
  GtkTreePath* first = gtk_tree_path_new_first();
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(w->list)), first);
  gtk_tree_path_free(first);
}

void OnWizardRowActivated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data) {
  gtk_dialog_response(GTK_DIALOG(static_cast<WizardWidgets*>(data)->dialog), GTK_RESPONSE_OK);
}

// Up and Down move the choice while the typing stays in the entry.
gboolean OnWizardKey(GtkWidget*, GdkEventKey* e, gpointer data) {
  if (e->keyval != GDK_KEY_Up && e->keyval != GDK_KEY_Down) return FALSE;
  auto* w = static_cast<WizardWidgets*>(data);
  GtkTreeSelection* sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(w->list));
  GtkTreeModel* model = nullptr;
  GtkTreeIter it;
  int row = 0;
  // With nothing selected the row counts as 0, so Down then selects row 1 and Up selects nothing.
  if (gtk_tree_selection_get_selected(sel, &model, &it)) gtk_tree_model_get(model, &it, 1, &row, -1);
  row += e->keyval == GDK_KEY_Down ? 1 : -1;
  int count = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(w->store), nullptr);
  if (row >= 0 && row < count) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(sel, path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(w->list), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
  }
  // Up and Down are always consumed, even at the ends of the list, so the entry never moves its
  // cursor on them.
  return TRUE;
}

}  // namespace

// The keyboard wizard as a small window in the bottom right of the main window: the
// typed text, the rows it finds; Enter or a double click chooses, Escape leaves.
void RunKeyboardWizard(void* parentWindow, const std::string& typed) {
  GtkWindow* parent = GTK_WINDOW(parentWindow);
  WizardWidgets w;
  w.dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(w.dialog), "键盘精灵");
  gtk_window_set_transient_for(GTK_WINDOW(w.dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(w.dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(w.dialog), 320, 360);
  int px = 0, py = 0, pw = 0, ph = 0;
  gtk_window_get_position(parent, &px, &py);
  gtk_window_get_size(parent, &pw, &ph);
  // Puts the dialog near the parent's bottom-right corner, e.g. a parent at (100, 50) sized
  // 800x600 gives (570, 250); a small parent clamps the offset to 0.
  gtk_window_move(GTK_WINDOW(w.dialog), px + std::max(0, pw - 330), py + std::max(0, ph - 400));
  GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(w.dialog));
  w.entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(w.entry), TRUE);
  w.store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_INT);
  w.list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(w.store));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(w.list), FALSE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(w.list), gtk_tree_view_column_new_with_attributes(
                                                         "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroll), w.list);
  gtk_box_pack_start(GTK_BOX(box), w.entry, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
  gtk_dialog_add_button(GTK_DIALOG(w.dialog), "确定", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(w.dialog), GTK_RESPONSE_OK);
  g_signal_connect(w.entry, "changed", G_CALLBACK(OnWizardChanged), &w);
  g_signal_connect(w.entry, "key-press-event", G_CALLBACK(OnWizardKey), &w);
  g_signal_connect(w.list, "row-activated", G_CALLBACK(OnWizardRowActivated), &w);
  // Set after the handlers are connected, so the "changed" signal fills the list for the typed
  // text and selects the first row.
  gtk_entry_set_text(GTK_ENTRY(w.entry), typed.c_str());
  gtk_editable_set_position(GTK_EDITABLE(w.entry), -1);
  gtk_widget_show_all(w.dialog);
  gtk_widget_grab_focus(w.entry);
  // Grabbing focus selects the entry's whole text; an empty region at the end leaves only the
  // caret there, so further typing appends.
  gtk_editable_select_region(GTK_EDITABLE(w.entry), -1, -1);
  if (gtk_dialog_run(GTK_DIALOG(w.dialog)) == GTK_RESPONSE_OK) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    int row = -1;
    if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(w.list)), &model, &it))
      gtk_tree_model_get(model, &it, 1, &row, -1);
    if (row >= 0) {
      // Choose's result is only reported on the trace; the wizard runs whatever the row does.
      int handled = Quillon::ORB::Base::KeyboardWizard::Instance().Choose(row);
      if (Trace()) fprintf(stderr, "[window] keyboard wizard row %d %s\n", row, handled ? "taken" : "not taken");
    }
  }
  gtk_widget_destroy(w.dialog);
  // The store came with its own reference from gtk_list_store_new; the tree view held another, so
  // the store is released only after the dialog is gone.
  g_object_unref(w.store);
}

// ---- windows ----

struct HostWindow::Impl {
  HWND root = nullptr;
  // Set only for the main window; MainParent and the keyboard wizard rely on it to tell the main
  // window from the others.
  TavMDIFrameWnd* frame = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* im = nullptr;
  std::unique_ptr<Desktop::DesktopView> view;
  std::function<void(int, int)> resize;
  std::function<bool()> close;
  std::function<void()> pages;
  // Set by Changed and cleared by SyncPages, so the pages callback runs at most once per loop
  // dispatch however many windows changed.
  bool pagesDirty = false;
  // The last drawing-area size handled, used to skip repeated allocations of the same size.
  int width = 0, height = 0;
  // Mirrors the root window's visibility as last seen by Follow.
  bool shown = false;
  unsigned draws = 0;        // draw signals handled
  bool drawPending = false;  // a change queued a draw not handled yet
  std::string tooltip;
#ifdef VERDAN_HAVE_WEBKIT
  GtkWidget* web = nullptr;
  std::string webUrl;
#endif

  // Fractional coordinates are truncated, e.g. (10.7, 3.2) gives (10, 3).
  POINT Point(double x, double y) const {
    POINT p;
    p.x = (long)x;
    p.y = (long)y;
    return p;
  }

  void SyncPages() {
    if (!pagesDirty) return;
    // Cleared before the callback, so a change raised while the pages update marks the window
    // again for the next dispatch.
    pagesDirty = false;
    if (pages) pages();
  }

  void Changed(HWND h) {
    // Changes reported before the drawing area is realized only reach the window when Follow or a
    // draw runs later.
    if (!area || !gtk_widget_get_realized(area)) return;
    pagesDirty = true;
    drawPending = true;
    if (h == root) {
      Follow();
      gtk_widget_queue_draw(area);
      return;
    }
    // A control's own window keeps its raw placement: its parent's area repaints.
    const std::string cls = GetWindowClassName(h);
    if (cls == "Static" || cls == "Button" || cls == "Edit") h = GetParent(h);
    RECT r{};
    if (!h || !Desktop::RectInRoot(h, root, r)) return;
    // Empty rectangles, or windows that RectInRoot cannot place in this root, queue nothing.
    if (r.right <= r.left || r.bottom <= r.top) return;
    gtk_widget_queue_draw_area(area, (int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top));
  }

  void Follow() {
    bool visible = IsWindowVisible(root) != 0;
    // Acts only when the visibility flips, so repeated changes of the root repaint but do not show
    // the window again.
    if (visible == shown) return;
    shown = visible;
    if (visible) {
      RECT r{};
      GetWindowRect(root, &r);
      // The root's size is only applied while no allocation has been seen, so a window the user
      // resized keeps its size when shown again.
      if (r.right > r.left && r.bottom > r.top && (width == 0 || height == 0))
        gtk_window_resize(GTK_WINDOW(window), (int)(r.right - r.left), (int)(r.bottom - r.top));
      gtk_widget_show_all(window);
      drawPending = true;  // drawn once mapped
#ifdef VERDAN_HAVE_WEBKIT
      if (web && webUrl.empty()) gtk_widget_hide(web);
#endif
      gtk_widget_grab_focus(area);
      gdk_display_sync(gtk_widget_get_display(area));  // mapped before the word goes out
      // Only the main window announces itself on standard output.
      if (frame) {
        printf("[window] main window shown\n");
        fflush(stdout);
      }
    } else {
      gtk_widget_hide(window);
    }
  }

  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    ++w->draws;
    w->drawPending = false;
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    RECT clip;
    clip.left = (long)x1;
    clip.top = (long)y1;
    // The clip is widened outward to whole pixels: a clip from 10.5 to 99.2 becomes 10 to 100.
    clip.right = (long)(x2 + 0.999);
    clip.bottom = (long)(y2 + 0.999);
    w->view->Paint(cr, clip);
    return TRUE;
  }

  static gboolean OnConfigure(GtkWidget* widget, GdkEvent*, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    int cw = gtk_widget_get_allocated_width(widget), ch = gtk_widget_get_allocated_height(widget);
    // Allocations of 1 pixel or less, and sizes already handled, are ignored, so the root is not
    // moved to a transient size.
    if (cw <= 1 || ch <= 1 || (cw == w->width && ch == w->height)) return FALSE;
    w->width = cw;
    w->height = ch;
    RECT r{};
    GetWindowRect(w->root, &r);
    // The root keeps its position and takes the area's size, then the owner's resize callback runs
    // and the area repaints.
    MoveWindow(w->root, (int)r.left, (int)r.top, cw, ch, TRUE);
    if (w->resize) w->resize(cw, ch);
    gtk_widget_queue_draw(widget);
    return FALSE;
  }

  // Size changes arrive through size-allocate; this reuses the configure path without an event.
  static void OnSizeAllocate(GtkWidget* widget, GdkRectangle*, gpointer self) { OnConfigure(widget, nullptr, self); }

  static gboolean OnPress(GtkWidget* widget, GdkEventButton* e, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    // Focus moves to the area on every press, so the following keys and the input method reach it.
    gtk_widget_grab_focus(widget);
    if (Trace()) {
      Desktop::Target t = w->view->Locate(w->Point(e->x, e->y));
      static const char* kinds[] = {"none", "paint", "tree", "control", "tab", "window"};
      fprintf(stderr, "[window] press (%d,%d) x%d on %s %s paint=%s item=%d column=%d\n", (int)e->x, (int)e->y,
              e->type == GDK_2BUTTON_PRESS ? 2 : 1, kinds[(int)t.kind],
              t.window ? GetWindowClassName(t.window).c_str() : "-", t.paint ? t.paint->GetName().c_str() : "-", t.item,
              t.column);
    }
    // GTK sends a plain press for each click and an extra double press for a double click, so the
    // view sees click counts 1, 1, 2; a triple press is ignored.
    if (e->type == GDK_BUTTON_PRESS)
      w->view->Press(w->Point(e->x, e->y), (int)e->button, 1);
    else if (e->type == GDK_2BUTTON_PRESS)
      w->view->Press(w->Point(e->x, e->y), (int)e->button, 2);
    return TRUE;
  }

  static gboolean OnMotion(GtkWidget* widget, GdkEventMotion* e, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    w->view->Motion(w->Point(e->x, e->y));
    // The tooltip is set only when its text changes; empty text removes it.
    if (w->view->Tooltip() != w->tooltip) {
      w->tooltip = w->view->Tooltip();
      gtk_widget_set_tooltip_text(widget, w->tooltip.empty() ? nullptr : w->tooltip.c_str());
    }
    return TRUE;
  }

  static gboolean OnScroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    int rows = 0;
    if (e->direction == GDK_SCROLL_UP)
      rows = -1;
    else if (e->direction == GDK_SCROLL_DOWN)
      rows = 1;
    else if (e->direction == GDK_SCROLL_SMOOTH)
      rows = e->delta_y > 0 ? 1 : e->delta_y < 0 ? -1 : 0;
    if (rows) w->view->Wheel(w->Point(e->x, e->y), rows);
    return TRUE;
  }

  // Keys of the whole window, before the focused widget (the drawing area or a web
  // view) sees them: Ctrl+Q leaves as the close box does (through the exit question)
  // wherever the focus is.
  static gboolean OnWindowKey(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    if (!(e->state & GDK_CONTROL_MASK) || (e->keyval != GDK_KEY_q && e->keyval != GDK_KEY_Q)) return FALSE;
    // With no close handler, or one that agrees, the window is only hidden, not destroyed.
    if (!w->close || w->close()) gtk_widget_hide(w->window);
    return TRUE;
  }

  static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    // Ctrl+A is taken before the input method sees the key.
    if ((e->state & GDK_CONTROL_MASK) && (e->keyval == GDK_KEY_a || e->keyval == GDK_KEY_A))
      return w->view->Key(Desktop::kKeySelectAll);
    // Keys the input method uses end here; its text arrives through OnCommit.
    if (w->im && gtk_im_context_filter_keypress(w->im, e)) return TRUE;
    switch (e->keyval) {
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
        return w->view->Key(Desktop::kKeyEnter);
      case GDK_KEY_BackSpace:
        return w->view->Key(Desktop::kKeyBackspace);
      case GDK_KEY_Escape:
        return w->view->Key(Desktop::kKeyEscape);
      default:
        // Other keys return FALSE so GTK passes them on.
        return FALSE;
    }
  }

  static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* e, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    // The input method also needs key releases to follow its state.
    return w->im && gtk_im_context_filter_keypress(w->im, e);
  }

  static void OnCommit(GtkIMContext*, const gchar* text, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    std::string typed = text ? text : "";
    // Typing outside an edit of the main window opens the keyboard wizard with it.
    if (!w->view->Text(typed) && w->frame && !typed.empty() && (unsigned char)typed[0] > 0x20)
      RunKeyboardWizard(GTK_WINDOW(w->window), typed);
  }

  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    // Returning TRUE stops GTK from destroying the window when the close handler refuses.
    if (w->close && !w->close()) return TRUE;  // the user stayed
    return FALSE;
  }

  static void OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
    auto* w = static_cast<Impl*>(self);
    // Tells the input method the area has focus, so composition resumes where typing goes.
    if (w->im) gtk_im_context_focus_in(w->im);
  }
};

namespace {
void SyncDirtyPages() {
  for (HostWindow::Impl* w : Windows()) w->SyncPages();
}
}  // namespace

HostWindow::HostWindow(HWND root, TavMDIFrameWnd* frame, const std::string& title, bool decorated) : impl_(new Impl()) {
  Impl& w = *impl_;
  w.root = root;
  w.frame = frame;
  w.view.reset(new Desktop::DesktopView(root, frame));
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), title.c_str());
  gtk_window_set_decorated(GTK_WINDOW(w.window), decorated);
  RECT r{};
  GetWindowRect(root, &r);
  // An empty or inverted root rectangle leaves GTK's default size.
  if (r.right > r.left && r.bottom > r.top)
    gtk_window_set_default_size(GTK_WINDOW(w.window), (int)(r.right - r.left), (int)(r.bottom - r.top));
  if (!decorated) gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER);
  w.overlay = gtk_overlay_new();
  w.area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(w.area, TRUE);
  gtk_widget_add_events(w.area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                    GDK_FOCUS_CHANGE_MASK);
  gtk_container_add(GTK_CONTAINER(w.overlay), w.area);
  gtk_container_add(GTK_CONTAINER(w.window), w.overlay);
  g_signal_connect(w.area, "draw", G_CALLBACK(Impl::OnDraw), &w);
  g_signal_connect(w.area, "size-allocate", G_CALLBACK(Impl::OnSizeAllocate), &w);
  g_signal_connect(w.area, "button-press-event", G_CALLBACK(Impl::OnPress), &w);
  g_signal_connect(w.area, "motion-notify-event", G_CALLBACK(Impl::OnMotion), &w);
  g_signal_connect(w.area, "scroll-event", G_CALLBACK(Impl::OnScroll), &w);
  g_signal_connect(w.area, "key-press-event", G_CALLBACK(Impl::OnKey), &w);
  g_signal_connect(w.area, "key-release-event", G_CALLBACK(Impl::OnKeyRelease), &w);
  g_signal_connect(w.area, "focus-in-event", G_CALLBACK(Impl::OnFocusIn), &w);
  g_signal_connect(w.window, "delete-event", G_CALLBACK(Impl::OnDelete), &w);
  g_signal_connect(w.window, "key-press-event", G_CALLBACK(Impl::OnWindowKey), &w);
  w.im = gtk_im_multicontext_new();
  g_signal_connect(w.im, "commit", G_CALLBACK(Impl::OnCommit), &w);
  // The area is realized first because the input method needs its GdkWindow, which exists only
  // after realization.
  gtk_widget_realize(w.area);
  gtk_im_context_set_client_window(w.im, gtk_widget_get_window(w.area));
  Windows().push_back(&w);
}

HostWindow::~HostWindow() {
  auto& all = Windows();
  // Removed from the list first, so the loop, window changes and menus no longer reach this window
  // while it is torn down.
  all.erase(std::remove(all.begin(), all.end(), impl_.get()), all.end());
  if (impl_->im) g_object_unref(impl_->im);
  if (impl_->window) gtk_widget_destroy(impl_->window);
}

void HostWindow::Follow() { impl_->Follow(); }
Desktop::DesktopView& HostWindow::View() { return *impl_->view; }
void HostWindow::OnResize(std::function<void(int, int)> f) { impl_->resize = std::move(f); }
void HostWindow::OnCloseRequest(std::function<bool()> f) { impl_->close = std::move(f); }
void HostWindow::OnPagesChanged(std::function<void()> f) { impl_->pages = std::move(f); }
void HostWindow::OnTabActivate(std::function<void(TavMDIChildWnd*)> f) { impl_->view->OnTabActivate(std::move(f)); }
void HostWindow::OnTabClose(std::function<void(TavMDIChildWnd*)> f) { impl_->view->OnTabClose(std::move(f)); }
void* HostWindow::Native() const { return impl_->window; }

bool HostWindow::WaitDrawn(int limitMs) {
  Impl& w = *impl_;
  // Returns at once when the window is hidden or no draw is waiting.
  if (!w.shown || !w.drawPending) return true;
  // A timeout wakes the loop at the deadline when nothing else does.
  bool late = false;
  // The limit is at least 1 millisecond, so a limit of 0 or less still runs at least one loop
  // iteration.
  guint timer = g_timeout_add((guint)std::max(limitMs, 1),
                              [](gpointer flag) -> gboolean {
                                *static_cast<bool*>(flag) = true;
                                return G_SOURCE_REMOVE;
                              },
                              &late);
  while (w.drawPending && !late) gtk_main_iteration_do(TRUE);
  // A timer that fired removed itself by returning G_SOURCE_REMOVE, so only a pending one is
  // removed here; either way the timer no longer holds the address of late.
  if (!late) g_source_remove(timer);
  gdk_display_flush(gtk_widget_get_display(w.window));
  // True when the draw came before the deadline.
  return !w.drawPending;
}

#ifdef VERDAN_HAVE_WEBKIT
namespace {
// Before a page navigates, the host asks the module (the pseudo-URL host
// "quillon.chrome.function" and any other address the module handles).
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Only navigations and new-window requests are asked about; for other decisions WebKit keeps its
  // default.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const gchar* uri = webkit_uri_request_get_uri(request);
  if (uri && BrowserNavigate(uri)) {
    // A URL the module handles is not loaded by WebKit.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

// VERDAN_WINDOW_PAGE_TEXT=FILE: the text a loaded page shows (its body's inner
// text, after its scripts ran) is appended to FILE, after a line with its address.
void OnPageText(GObject* view, GAsyncResult* result, gpointer uri) {
  std::string address = static_cast<const char*>(uri);
  // The address was copied with g_strdup in OnLoadChanged and is freed here, once per evaluation.
  g_free(uri);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  std::string text;
  if (value) {
    char* s = jsc_value_to_string(value);
    text = s ? s : "";
    g_free(s);
    g_object_unref(value);
  } else if (error) {
    // A failed evaluation writes its error message in place of the text.
    text = std::string("(no text: ") + error->message + ")";
  }
  if (error) g_error_free(error);
  const char* path = getenv("VERDAN_WINDOW_PAGE_TEXT");
  // The file is opened for appending on each page, so the texts of successive pages pile up in one
  // file.
  if (FILE* f = path && *path ? fopen(path, "a") : nullptr) {
    fprintf(f, "page %s\n%s\n", address.c_str(), text.c_str());
    fclose(f);
  }
  printf("[window] page text read (%zu bytes)\n", text.size());
  fflush(stdout);
}

void OnLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(web);
  printf("[window] page loaded %s\n", uri ? uri : "");
  fflush(stdout);
  const char* path = getenv("VERDAN_WINDOW_PAGE_TEXT");
  // Without the variable no script runs, so pages load without the extra evaluation.
  if (!path || !*path) return;
  static const char kScript[] = "document.body ? document.body.innerText : ''";
  webkit_web_view_evaluate_javascript(web, kScript, -1, nullptr, nullptr, nullptr, OnPageText,
                                      g_strdup(uri ? uri : ""));
}

GtkWidget* NewWebView() {
  GtkWidget* web = webkit_web_view_new();
  g_signal_connect(web, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(web));
  webkit_settings_set_enable_javascript(settings, TRUE);
  // Pages loaded from files may read other file URLs.
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  g_signal_connect(web, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  return web;
}
}  // namespace
#endif

void HostWindow::ShowPage(const std::string& url, const RECT& where) {
#ifdef VERDAN_HAVE_WEBKIT
  Impl& w = *impl_;
  // The web view is built once per window and laid over the drawing area, aligned to the top-left
  // so its margins place it.
  if (!w.web) {
    w.web = NewWebView();
    gtk_widget_set_halign(w.web, GTK_ALIGN_START);
    gtk_widget_set_valign(w.web, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(w.overlay), w.web);
  }
  if (Trace() && url != w.webUrl)
    fprintf(stderr, "[window] page %s at (%ld,%ld) %ldx%ld\n", url.empty() ? "(none)" : url.c_str(), where.left,
            where.top, where.right - where.left, where.bottom - where.top);
  if (url.empty()) {
    // Forgetting the URL makes a later call with the same URL load it again instead of only
    // showing it.
    w.webUrl.clear();
    gtk_widget_hide(w.web);
    return;
  }
  gtk_widget_set_margin_start(w.web, (int)where.left);
  gtk_widget_set_margin_top(w.web, (int)where.top);
  gtk_widget_set_size_request(w.web, (int)(where.right - where.left), (int)(where.bottom - where.top));
  // The same URL again only moves and resizes the view, without reloading.
  if (url != w.webUrl) {
    w.webUrl = url;
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(w.web), url.c_str());
  }
  gtk_widget_show(w.web);
#else
  (void)url;
  (void)where;
#endif
}

int RunBrowserDialog(const std::string& url, int width, int height, const std::string& title) {
#ifdef VERDAN_HAVE_WEBKIT
  GtkWidget* dialog =
      gtk_dialog_new_with_buttons(title.c_str(), MainParent(), GTK_DIALOG_MODAL, "关闭", GTK_RESPONSE_OK, nullptr);
  GtkWidget* web = NewWebView();
  gtk_widget_set_size_request(web, width, height);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), web, TRUE, TRUE, 0);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web), url.c_str());
  gtk_widget_show_all(dialog);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // The close button gives IDOK; closing the window gives IDCANCEL.
  return response == GTK_RESPONSE_OK ? IDOK : IDCANCEL;
#else
  (void)url;
  (void)width;
  (void)height;
  (void)title;
  // Without WebKit no dialog is shown and the result is always IDCANCEL.
  return IDCANCEL;
#endif
}

// ---- start-up and the loop ----

bool DisplayNamed() {
  const char* x = getenv("DISPLAY");
  const char* w = getenv("WAYLAND_DISPLAY");
  // True when either an X or a Wayland display variable holds a non-empty value.
  return (x && *x) || (w && *w);
}

bool Start() {
  static bool started = false;
  // A failed gtk_init_check leaves started false, so a later call tries again.
  if (started) return true;
  if (!gtk_init_check(nullptr, nullptr)) return false;
  GSource* source = g_source_new(&g_loopFuncs, sizeof(LoopSource));
  g_source_set_can_recurse(source, TRUE);  // modal dialogs keep the host loop running
  g_source_attach(source, nullptr);
  // The attached context keeps the source alive, so only that reference remains.
  g_source_unref(source);
  // The handler wakes GLib's default context, so it runs prepare again and sees new work.
  SetLoopWakeHandler([] { g_main_context_wakeup(nullptr); });
  SetWindowChangeHandler([](HWND h) {
    // Every window hears of every change; each one decides whether the window belongs to its root.
    for (HostWindow::Impl* w : Windows()) w->Changed(h);
  });
  started = true;
  return true;
}

void Run() { gtk_main(); }
void Quit() {
  // gtk_main_quit is only called inside a running gtk_main.
  if (gtk_main_level() > 0) gtk_main_quit();
}
void Iterate() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

namespace {

// The first registered window with a frame, i.e. the main window; null before one exists.
GtkWindow* MainParent() {
  for (HostWindow::Impl* w : Windows())
    if (w->frame && w->window) return GTK_WINDOW(w->window);
  return nullptr;
}

// Dialog models as GTK dialogs: texts, text fields, choices and check boxes from
// top to bottom, the buttons in the model's order.
class GtkDialogDriver : public DialogDriver {
 public:
  DialogAnswer Run(const DialogModel& m) override {
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), m.title.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    if (GtkWindow* parent = MainParent()) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(box), 12);
    gtk_box_set_spacing(GTK_BOX(box), 8);
    for (const auto& t : m.texts) {
      GtkWidget* label = gtk_label_new(t.c_str());
      gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
      gtk_label_set_xalign(GTK_LABEL(label), 0);
      gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    }
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    int row = 0;
    std::vector<GtkWidget*> fields, choices, checks;
    for (const auto& f : m.fields) {
      GtkWidget* label = gtk_label_new(f.label.c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 1);
      GtkWidget* entry = gtk_entry_new();
      gtk_entry_set_text(GTK_ENTRY(entry), f.value.c_str());
      gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
      gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
      gtk_grid_attach(GTK_GRID(grid), entry, 1, row++, 1, 1);
      fields.push_back(entry);
    }
    for (const auto& c : m.choices) {
      GtkWidget* label = gtk_label_new(c.label.c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 1);
      GtkWidget* combo = gtk_combo_box_text_new();
      for (const auto& o : c.options) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), o.c_str());
      // A selection of -1 shows no active option.
      gtk_combo_box_set_active(GTK_COMBO_BOX(combo), c.selected);
      gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
      gtk_grid_attach(GTK_GRID(grid), combo, 1, row++, 1, 1);
      choices.push_back(combo);
    }
    for (const auto& c : m.checks) {
      GtkWidget* check = gtk_check_button_new_with_label(c.text.c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), c.checked);
      gtk_grid_attach(GTK_GRID(grid), check, 0, row++, 2, 1);
      checks.push_back(check);
    }
    // The grid is added only when the model has fields, choices or checks.
    if (row > 0) gtk_box_pack_start(GTK_BOX(box), grid, FALSE, FALSE, 0);
    // Response ids: the buttons' own ids when positive, else their place.
    std::map<int, int> buttonOf;
    for (size_t i = 0; i < m.buttons.size(); ++i) {
      // Every button gets the response 1000 plus its place, e.g. the third button gets 1002, and
      // buttonOf maps it back to the model's id.
      int response = 1000 + (int)i;
      buttonOf[response] = m.buttons[i].id;
      gtk_dialog_add_button(GTK_DIALOG(dialog), m.buttons[i].text.c_str(), response);
      if (m.buttons[i].id == m.defaultButton) gtk_dialog_set_default_response(GTK_DIALOG(dialog), response);
    }
    gtk_widget_show_all(dialog);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    DialogAnswer a;
    auto found = buttonOf.find(response);
    // Any other response, such as closing the window, ends as Close with the model's initial
    // values.
    if (found != buttonOf.end()) {
      a.how = DialogAnswer::How::Button;
      a.button = found->second;
      // The widgets are read before the dialog is destroyed, because destroying it frees them.
      for (GtkWidget* e : fields) a.fields.push_back(gtk_entry_get_text(GTK_ENTRY(e)));
      for (GtkWidget* c : choices) a.choices.push_back(gtk_combo_box_get_active(GTK_COMBO_BOX(c)));
      for (GtkWidget* c : checks) a.checks.push_back(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(c)) != 0);
    } else {
      a = InitialAnswer(m, DialogAnswer::How::Close);
    }
    gtk_widget_destroy(dialog);
    return a;
  }
};

}  // namespace

// Each call builds a new driver; it keeps no state between dialogs.
std::shared_ptr<DialogDriver> MakeDialogDriver() { return std::make_shared<GtkDialogDriver>(); }

// ---- popup menus ----

namespace {

struct MenuRun {
  GMainLoop* loop = nullptr;
  // Stays 0 when the menu closes without a choice.
  UINT chosen = 0;
};

void OnMenuItemActivated(GtkMenuItem* item, gpointer data) {
  // The command is kept on the item as pointer-sized data, set when BuildMenu made the item.
  static_cast<MenuRun*>(data)->chosen = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "verdan-command"));
}

// Any closing of the menu, chosen or dismissed, ends the loop RunPopupMenu waits in.
void OnMenuDeactivated(GtkMenuShell*, gpointer data) { g_main_loop_quit(static_cast<MenuRun*>(data)->loop); }

GtkWidget* BuildMenu(const PopupMenu& items, MenuRun* run) {
  GtkWidget* menu = gtk_menu_new();
  for (const PopupMenuItem& it : items) {
    GtkWidget* w = nullptr;
    // An item with neither children nor a command becomes a separator.
    if (it.children.empty() && it.command == 0) {
      w = gtk_separator_menu_item_new();
    } else {
      w = gtk_menu_item_new_with_label(it.text.c_str());
      if (!it.children.empty()) {
        // Submenus share the same run, so a choice at any depth sets the command.
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), BuildMenu(it.children, run));
      } else {
        g_object_set_data(G_OBJECT(w), "verdan-command", GUINT_TO_POINTER(it.command));
        g_signal_connect(w, "activate", G_CALLBACK(OnMenuItemActivated), run);
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
  }
  return menu;
}

}  // namespace

// The menu drops down from pt in the owner's client area, over the shown window
// whose tree holds the owner, and the loop runs until it closes; the chosen item's
// command, 0 when dismissed (or when no shown window holds the owner).
UINT RunPopupMenu(const PopupMenu& items, POINT pt, HWND owner) {
  GdkWindow* at = nullptr;
  RECT r{};
  for (HostWindow::Impl* w : Windows())
    if (gtk_widget_get_visible(w->window) && (owner == w->root || Desktop::RectInRoot(owner, w->root, r)))
      at = gtk_widget_get_window(w->window);
  if (!at || items.empty()) return 0;
  MenuRun run;
  run.loop = g_main_loop_new(nullptr, FALSE);
  GtkWidget* menu = BuildMenu(items, &run);
  // The menu is created floating; sinking it gives this function a reference, released after
  // destroying the menu.
  g_object_ref_sink(menu);
  gtk_widget_show_all(menu);
  g_signal_connect(menu, "deactivate", G_CALLBACK(OnMenuDeactivated), &run);
  // A one-pixel rectangle at the owner's offset plus pt, e.g. an owner at (40, 60) and pt (5, 8)
  // give (45, 68).
  GdkRectangle rect{(int)(r.left + pt.x), (int)(r.top + pt.y), 1, 1};
  gtk_menu_popup_at_rect(GTK_MENU(menu), at, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
  // If the popup did not appear, the loop is skipped and the result stays 0.
  if (gtk_widget_get_visible(menu)) g_main_loop_run(run.loop);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  g_main_loop_unref(run.loop);
  return run.chosen;
}

}  // namespace Gtk
}  // namespace Host
}  // namespace Quillon
