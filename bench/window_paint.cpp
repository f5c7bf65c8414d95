// The desktop window's drawing: a full repaint of a 1600 x 900 frame holding an
// analysis page (the window tree drawn into a cairo context as the window's draw
// handler does), next to the floor of filling the same surface; then, under a
// virtual X server, a pointer press on an analysis label through the X server
// (XTest) until the window's pixels on the screen change.
// Targets: full repaint median <= 16 ms; press to repainted pixels median <= 50 ms.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/ORBDataAnalysis.h"
#include "chart/RenderWindow.h"
#include "host/ChartRender.h"
#include "host/Module.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleData.h"
#include "services/SampleServices.h"
#include "support/TestHome.h"
#include "window/Desktop.h"

#ifdef VERDAN_BENCH_HAVE_GTK
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gtk/GtkHost.h"

extern char** environ;
#endif

namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
using Quillon::Host::MessageLoop;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

#ifdef VERDAN_BENCH_HAVE_GTK
// A virtual X server on a display it picks itself (-displayfd); its display name.
std::string StartXvfb(pid_t& pid) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1600x900x24", "-nolisten", "tcp", nullptr};
  int rc = posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  std::string number;
  if (rc == 0) {
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

// The screen's pixels of a rectangle, as the server sends them.
std::string Pixels(Display* d, const RECT& r) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), (int)r.left, (int)r.top, (unsigned)(r.right - r.left),
                          (unsigned)(r.bottom - r.top), AllPlanes, ZPixmap);
  if (!img) return std::string();
  std::string out(img->data, (size_t)img->bytes_per_line * (size_t)img->height);
  XDestroyImage(img);
  return out;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 30;
  if (rounds <= 0) rounds = 30;
  verdan_test::TempDir home;
  __main_home__ = home.path();
  Quillon::Services::SampleServices services;
  if (!services.Start({})) {
    std::fprintf(stderr, "sample services did not start\n");
    return 1;
  }
  HWND root =
      Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, "Frame");
  MoveWindow(root, 0, 0, 1600, 900, FALSE);
  ShowWindow(root, SW_SHOW);
  auto* module = dynamic_cast<DA::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_DataAnalysis_", root));
  if (!module) {
    std::fprintf(stderr, "analysis module not registered\n");
    return 1;
  }
  module->GetData()->SetApiBase(services.BaseUrl());
  MoveWindow(module->GetSafeHwnd(), 0, 0, 1600, 900, TRUE);
  module->OnSize(0, 1600, 900);
  Quillon::Services::SampleData data(20261213);
  HQ::StockList block;
  block.SetName("样本板块");
  for (const auto& s : data.Securities()) {
    if (block.GetCount() >= 40) break;
    // Shanghai and Shenzhen stocks: the companies the page compares.
    const bool listed = s.code.size() > 3 && (s.code.compare(s.code.size() - 3, 3, ".sh") == 0 ||
                                              s.code.compare(s.code.size() - 3, 3, ".sz") == 0);
    if (s.kind == Quillon::Host::kKindStock && listed) block.AddStock(s.code, s.name);
  }
  SendMessage(module->GetSafeHwnd(), DA::kMsgSetStockList, reinterpret_cast<WPARAM>(&block), 0);
  auto loaded = [&] { return !module->GetData()->IsDownloading() && !module->GetChart()->IsSplashEnabled(); };
  if (!MessageLoop::Instance().RunUntil(loaded, std::chrono::seconds(60))) {
    std::fprintf(stderr, "download did not complete\n");
    return 1;
  }

  // ---- full repaint ----
  Quillon::Host::Desktop::DesktopView view(root);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 900);
  RECT all{};
  all.right = 1600;
  all.bottom = 900;
  std::vector<double> paint, floor;
  for (int i = 0; i < rounds; ++i) {
    cairo_t* cr = cairo_create(surface);
    auto t0 = Clock::now();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    floor.push_back(Ms(t0));
    auto t1 = Clock::now();
    view.Paint(cr, all);
    cairo_surface_flush(surface);
    paint.push_back(Ms(t1));
    cairo_destroy(cr);
  }
  if (getenv("WINDOW_PAINT_PNG")) cairo_surface_write_to_png(surface, getenv("WINDOW_PAINT_PNG"));
  cairo_surface_destroy(surface);
  std::printf("window paint: 1600x900 frame with an analysis page (%d companies), %d rounds\n",
              module->GetData()->GetRowCount(), rounds);
  std::printf("fill floor median         : %8.2f ms\n", Median(floor));
  std::printf("full repaint median       : %8.2f ms (target <= 16 ms)\n", Median(paint));
  std::printf("ratio to floor            : %8.2f\n", Median(paint) / std::max(Median(floor), 1e-6));

#ifdef VERDAN_BENCH_HAVE_GTK
  // ---- press on a label to repainted pixels, through a virtual X server ----
  pid_t xvfb = -1;
  std::string display = access("/usr/bin/Xvfb", X_OK) == 0 && !getenv("WINDOW_PAINT_ONLY") ? StartXvfb(xvfb) : "";
  if (display.empty()) {
    std::printf("press to pixels           : skipped (no Xvfb)\n");
  } else {
    setenv("DISPLAY", display.c_str(), 1);
    if (!Quillon::Host::Gtk::Start()) {
      std::fprintf(stderr, "cannot open %s\n", display.c_str());
      return 1;
    }
    {
      Quillon::Host::Gtk::HostWindow window(root, nullptr, "bench", false);
      window.Follow();
      Display* d = XOpenDisplay(display.c_str());
      auto pump = [] { g_main_context_iteration(nullptr, FALSE); };
      for (auto t = Clock::now(); Ms(t) < 3000;) pump();  // mapped and drawn once
      // The first label of the indicator label list, on the screen (undecorated
      // window at the screen's centre, 1600 x 900: its origin is the screen's).
      Quillon::UI::IExtendPainting* labels = module->GetExtend("INDEX_LABEL_LIST");
      RECT lr = labels->GetRect();
      POINT at{};
      for (long x = lr.left; x < lr.right && at.x == 0; ++x) {
        POINT p;
        p.x = x;
        p.y = (lr.top + lr.bottom) / 2;
        if (Quillon::UI::HitExtendItem(labels, p).item == 0) at = p;
      }
      at.x += 20;
      RECT plot = module->GetChart()->GetPlotRect();
      std::vector<double> press;
      for (int i = 0; i < rounds && at.x > 0; ++i) {
        std::string before = Pixels(d, plot);
        auto t0 = Clock::now();
        XTestFakeMotionEvent(d, -1, (int)at.x, (int)at.y, 0);
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        bool changed = false;
        while (!changed && Ms(t0) < 5000) {
          pump();
          changed = Pixels(d, plot) != before;
        }
        if (changed) press.push_back(Ms(t0));
        if (getenv("WINDOW_PAINT_TRACE"))
          std::printf("press %d: %s after %.1f ms\n", i, changed ? "repainted" : "unchanged", Ms(t0));
        // Let the download the click started finish before the next press.
        while (!loaded() && Ms(t0) < 10000) pump();
        for (auto t = Clock::now(); Ms(t) < 200;) pump();
      }
      std::printf("press to pixels median    : %8.2f ms over %zu presses (target <= 50 ms)\n", Median(press),
                  press.size());
      XCloseDisplay(d);
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
#endif
  Quillon::Host::DestroyModule(module);
  DestroyWindow(root);
  Quillon::Host::TaskPool::WaitAll();
  return 0;
}
