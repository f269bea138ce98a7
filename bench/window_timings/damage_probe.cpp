// Watches what the X server draws (XDamage on the root window, which with no compositor
// sees every window's drawing) and, optionally, clicks or presses a key through XTest
// first. It prints, in milliseconds from the click, when drawing began and when it ended
// (the last drawing before the screen stayed still for the quiet time).
//
//   damage_probe idle MS                 counts what is drawn in MS with nothing done
//   damage_probe click X Y [QUIET_MS]    clicks at X,Y (root coordinates) and times it
//   damage_probe move X Y                only moves the pointer there
//   damage_probe key KEYSYM [QUIET_MS]   presses and lets go a key, and times it
//
// --ignore X,Y,W,H (before the command, may be given more than once) leaves out drawing
// that lies wholly inside that rectangle: the status picture flips on its own timer.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rect {
  int x, y, w, h;
  bool holds(const XRectangle& r) const { return r.x >= x && r.y >= y && r.x + r.width <= x + w && r.y + r.height <= y + h; }
};

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Watch {
  Display* dpy = nullptr;
  int damage_event = 0;
  Damage damage = 0;
  std::vector<Rect> ignored;

  bool open() {
    dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    int error_base = 0;
    if (!XDamageQueryExtension(dpy, &damage_event, &error_base)) return false;
    damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
    XSync(dpy, False);
    return true;
  }
  // Takes every event waiting; true when one of them drew outside the ignored places.
  bool drain(bool verbose, Clock::time_point t0) {
    bool drawn = false;
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type != damage_event + XDamageNotify) continue;
      const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
      bool skip = false;
      for (const Rect& r : ignored) skip = skip || r.holds(d->area);
      if (skip) continue;
      drawn = true;
      if (verbose) std::printf("%8.1f ms  %4d,%4d %4dx%-4d\n", ms_since(t0), d->area.x, d->area.y, d->area.width, d->area.height);
    }
    return drawn;
  }
  // Waits up to `ms` for an event of the server.
  void wait(double ms) {
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    if (ms > 0) poll(&p, 1, static_cast<int>(ms) + 1);
  }
};

int usage() {
  std::fputs("usage: damage_probe [--ignore X,Y,W,H]... idle MS | click X Y [QUIET_MS] | move X Y | key KEYSYM [QUIET_MS]\n",
             stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  Watch w;
  int i = 1;
  for (; i + 1 < argc && std::strcmp(argv[i], "--ignore") == 0; i += 2) {
    Rect r{};
    if (std::sscanf(argv[i + 1], "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) return usage();
    w.ignored.push_back(r);
  }
  if (i >= argc) return usage();
  const std::string what = argv[i];
  if (!w.open()) {
    std::fputs("damage_probe: no display with the DAMAGE extension\n", stderr);
    return 2;
  }
  if (what == "idle" && i + 1 < argc) {
    const double span = std::atof(argv[i + 1]);
    const Clock::time_point t0 = Clock::now();
    w.drain(false, t0);
    int drawn = 0;
    while (ms_since(t0) < span) {
      w.wait(span - ms_since(t0));
      if (w.drain(true, t0)) ++drawn;
    }
    std::printf("drawn %d times in %.0f ms\n", drawn, span);
    return 0;
  }
  if (what == "move" && i + 2 < argc) {
    XTestFakeMotionEvent(w.dpy, -1, std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), 0);
    XSync(w.dpy, False);
    return 0;
  }
  double quiet = 150;
  const Clock::time_point before = Clock::now();
  w.drain(false, before);
  if (what == "click" && i + 2 < argc) {
    if (i + 3 < argc) quiet = std::atof(argv[i + 3]);
    XTestFakeMotionEvent(w.dpy, -1, std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), 0);
    XSync(w.dpy, False);
    w.wait(30);
    w.drain(false, before);  // what moving the pointer drew (a hover) is not the answer
    XTestFakeButtonEvent(w.dpy, 1, True, 0);
    XTestFakeButtonEvent(w.dpy, 1, False, 0);
  } else if (what == "key" && i + 1 < argc) {
    if (i + 2 < argc) quiet = std::atof(argv[i + 2]);
    const KeySym sym = XStringToKeysym(argv[i + 1]);
    const KeyCode code = XKeysymToKeycode(w.dpy, sym);
    if (code == 0) return usage();
    XTestFakeKeyEvent(w.dpy, code, True, 0);
    XTestFakeKeyEvent(w.dpy, code, False, 0);
  } else {
    return usage();
  }
  XFlush(w.dpy);
  const Clock::time_point t0 = Clock::now();
  double first = -1, last = -1;
  const bool verbose = std::getenv("DAMAGE_PROBE_VERBOSE") != nullptr;
  // Drawing ends when the screen stays still for `quiet` ms; 5 s is the bound.
  while (ms_since(t0) < 5000) {
    const double since = last < 0 ? ms_since(t0) : ms_since(t0) - last;
    if (last >= 0 && since >= quiet) break;
    w.wait(last < 0 ? 5000 - ms_since(t0) : quiet - since);
    if (w.drain(verbose, t0)) {
      last = ms_since(t0);
      if (first < 0) first = last;
    }
  }
  if (last < 0) {
    std::puts("nothing drawn");
    return 1;
  }
  std::printf("first %.1f last %.1f\n", first, last);
  return 0;
}
