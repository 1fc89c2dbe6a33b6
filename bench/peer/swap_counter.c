// The frame counter of the side-by-side benchmark, preloaded
// (LD_PRELOAD) into a game: it counts every glXSwapBuffers, so that any
// game, ours or a peer, is measured at the same point: a frame is a buffer
// swap. SDL and GL loaders open libGL themselves and look the swap up in it
// (by symbol or through glXGetProcAddress); this library hands out itself
// for libGL, and as it links against the real one every other GL function
// still resolves there. At the swap that ends the run (SWAP_COUNTER_SECONDS after the
// first) it writes its figures to SWAP_COUNTER_OUT and ends the process.
//
//   SWAP_COUNTER_OUT      file for the figures (key value lines)
//   SWAP_COUNTER_WARMUP   seconds after the first frame before measuring (default 5)
//   SWAP_COUNTER_SECONDS  seconds measured after the warm-up (default 30)
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFn)(Display*, GLXDrawable);
typedef void (*(*LookupFn)(const GLubyte*))(void);

static void* real_gl;
static SwapFn real_swap;
static double first_swap = -1.0, last_swap = -1.0, window_start = -1.0;
static double cpu_at_window = 0.0;
static long frames_in_window = 0;
static double warmup = 5.0, seconds = 30.0;
static double* intervals;  // frame times of the measured window, seconds
static long interval_capacity;
static double worst_after_first;  // over the whole run, the first frame left out
static long total_frames;

static double now_wall(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double cpu_seconds(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6 + (double)u.ru_stime.tv_sec +
         (double)u.ru_stime.tv_usec * 1e-6;
}

static void report_and_exit(double now) {
  const char* out = getenv("SWAP_COUNTER_OUT");
  FILE* f = out ? fopen(out, "w") : stderr;
  if (f) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    fprintf(f, "first_frame_wall %.6f\n", first_swap);
    fprintf(f, "frames %ld\n", frames_in_window);
    fprintf(f, "seconds %.6f\n", now - window_start);
    fprintf(f, "cpu_seconds %.6f\n", cpu_seconds() - cpu_at_window);
    fprintf(f, "peak_rss_kb %ld\n", u.ru_maxrss);
    fprintf(f, "worst_after_first %.6f\n", worst_after_first);
    fprintf(f, "total_frames %ld\n", total_frames);
    fprintf(f, "intervals");
    for (long i = 0; i < frames_in_window; ++i) fprintf(f, " %.6f", intervals[i]);
    fprintf(f, "\n");
    if (f != stderr) fclose(f);
  }
  _exit(0);
}

typedef void* (*OpenFn)(const char*, int);
static OpenFn real_dlopen;

static void* real(const char* name) {
  if (!real_dlopen) real_dlopen = (OpenFn)dlsym(RTLD_NEXT, "dlopen");
  if (!real_gl) real_gl = real_dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  return real_gl ? dlsym(real_gl, name) : NULL;
}

void* dlopen(const char* file, int mode) {
  if (!real_dlopen) real_dlopen = (OpenFn)dlsym(RTLD_NEXT, "dlopen");
  if (file && strstr(file, "libGL.so")) {
    Dl_info self;
    if (dladdr((void*)glXSwapBuffers, &self) && self.dli_fname) return real_dlopen(self.dli_fname, mode);
  }
  return real_dlopen(file, mode);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  if (!real_swap) {
    real_swap = (SwapFn)real("glXSwapBuffers");
    if (!real_swap) {
      fprintf(stderr, "swap_counter: no glXSwapBuffers in libGL.so.1\n");
      _exit(3);
    }
    const char* w = getenv("SWAP_COUNTER_WARMUP");
    const char* s = getenv("SWAP_COUNTER_SECONDS");
    if (w) warmup = atof(w);
    if (s) seconds = atof(s);
  }
  real_swap(display, drawable);
  const double now = now_wall();
  ++total_frames;
  if (first_swap < 0.0) {
    first_swap = last_swap = now;
    return;
  }
  const double dt = now - last_swap;
  last_swap = now;
  if (dt > worst_after_first) worst_after_first = dt;
  if (window_start < 0.0) {
    if (now - first_swap >= warmup) {
      window_start = now;
      cpu_at_window = cpu_seconds();
    }
    return;
  }
  if (frames_in_window == interval_capacity) {
    interval_capacity = interval_capacity ? interval_capacity * 2 : 4096;
    intervals = realloc(intervals, (size_t)interval_capacity * sizeof(double));
    if (!intervals) _exit(3);
  }
  intervals[frames_in_window++] = dt;
  if (now - window_start >= seconds) report_and_exit(now);
}

// SDL looks the swap up through the GL's own lookup as well as by symbol.
static void (*lookup(const char* lookup_name, const GLubyte* name))(void) {
  if (strcmp((const char*)name, "glXSwapBuffers") == 0) return (void (*)(void))glXSwapBuffers;
  LookupFn f = (LookupFn)real(lookup_name);
  return f ? f(name) : NULL;
}

void (*glXGetProcAddress(const GLubyte* name))(void) { return lookup("glXGetProcAddress", name); }
void (*glXGetProcAddressARB(const GLubyte* name))(void) { return lookup("glXGetProcAddressARB", name); }
