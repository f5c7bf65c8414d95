/* xshot DISPLAY FILE.png: writes the root window of an X display as a PNG picture
   (the window tests read back what the server shows). */
#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: xshot DISPLAY FILE.png\n");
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
  cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
  cairo_t* cr = cairo_create(img);
  cairo_set_source_surface(cr, x, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  int rc = cairo_surface_write_to_png(img, argv[2]) == CAIRO_STATUS_SUCCESS ? 0 : 1;
  cairo_surface_destroy(img);
  cairo_surface_destroy(x);
  XCloseDisplay(d);
  return rc;
}
