/* xshot DISPLAY FILE.png [X Y W H]: writes the root window of an X display (or the
   part of it at X, Y of W x H) as a PNG picture (the window tests read back what the
   server shows). */
#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 7) {
    fprintf(stderr, "usage: xshot DISPLAY FILE.png [X Y W H]\n");
    return 2;
  }
  Display* d = XOpenDisplay(argv[1]);
  if (!d) {
    fprintf(stderr, "xshot: cannot open display %s\n", argv[1]);
    return 1;
  }
  int s = DefaultScreen(d);
  Window root = RootWindow(d, s);
  XWindowAttributes a;
  XGetWindowAttributes(d, root, &a);
  cairo_surface_t* x = cairo_xlib_surface_create(d, root, DefaultVisual(d, s), a.width, a.height);
  int left = 0, top = 0, w = a.width, h = a.height;
  if (argc == 7) {
    left = atoi(argv[3]);
    top = atoi(argv[4]);
    w = atoi(argv[5]);
    h = atoi(argv[6]);
  }
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(img);
  cairo_set_source_surface(cr, x, -left, -top);
  cairo_paint(cr);
  cairo_destroy(cr);
  int rc = cairo_surface_write_to_png(img, argv[2]) == CAIRO_STATUS_SUCCESS ? 0 : 1;
  cairo_surface_destroy(img);
  cairo_surface_destroy(x);
  XCloseDisplay(d);
  return rc;
}
