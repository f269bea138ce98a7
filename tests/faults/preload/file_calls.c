/* Loaded into the command-line tool by the crash tests (LD_PRELOAD): counts the calls
 * that change files, and
 *   MOGURA_KILL_AT=N    kills the program with SIGKILL just before the N-th of them;
 *   MOGURA_COUNT_TO=F   writes their number to F when the program ends;
 *   MOGURA_TRACE_TO=F   writes each of them, and each sync, to F (one record a call:
 *                       a letter, the names, offset and length, and the bytes written),
 *                       from which the power-loss test builds the states a power cut
 *                       can leave.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

static atomic_long calls;
static long kill_at = -1;
static int trace_fd = -1;
static pthread_mutex_t trace_lock = PTHREAD_MUTEX_INITIALIZER;

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

__attribute__((constructor)) static void start(void) {
  const char* k = getenv("MOGURA_KILL_AT");
  if (k) kill_at = atol(k);
  const char* t = getenv("MOGURA_TRACE_TO");
  if (t) {
    int (*o)(const char*, int, ...) = NEXT(open);
    trace_fd = o(t, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    /* Kept out of the tool's way: a high descriptor. */
    if (trace_fd >= 0) {
      int high = fcntl(trace_fd, F_DUPFD_CLOEXEC, 900);
      if (high >= 0) {
        close(trace_fd);
        trace_fd = high;
      }
    }
  }
}

__attribute__((destructor)) static void end(void) {
  const char* c = getenv("MOGURA_COUNT_TO");
  if (!c) return;
  FILE* f = fopen(c, "w");
  if (!f) return;
  fprintf(f, "%ld\n", (long)atomic_load(&calls));
  fclose(f);
}

static void counted(void) {
  long n = atomic_fetch_add(&calls, 1) + 1;
  if (n == kill_at) kill(getpid(), SIGKILL);
}

static int regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

static void name_of(int fd, char* out, size_t cap) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, out, cap - 1);
  out[n > 0 ? n : 0] = '\0';
}

static void put_all(const void* p, size_t n) {
  const char* c = p;
  while (n > 0) {
    ssize_t w = ((ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write"))(trace_fd, c, n);
    if (w <= 0) return;
    c += w;
    n -= (size_t)w;
  }
}

/* A record: letter, name length (4), name, second name length (4), second name,
 * offset (8), length (8), then `length` bytes when `data` is given. */
static void trace(char what, const char* a, const char* b, int64_t offset, int64_t length, const void* data) {
  if (trace_fd < 0) return;
  pthread_mutex_lock(&trace_lock);
  uint32_t la = a ? (uint32_t)strlen(a) : 0, lb = b ? (uint32_t)strlen(b) : 0;
  put_all(&what, 1);
  put_all(&la, 4);
  if (la) put_all(a, la);
  put_all(&lb, 4);
  if (lb) put_all(b, lb);
  put_all(&offset, 8);
  put_all(&length, 8);
  if (data && length > 0) put_all(data, (size_t)length);
  pthread_mutex_unlock(&trace_lock);
}

static void trace_fd_op(char what, int fd, int64_t offset, int64_t length, const void* data) {
  if (trace_fd < 0) return;
  char name[4096];
  name_of(fd, name, sizeof name);
  trace(what, name, NULL, offset, length, data);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t offset) {
  counted();
  ssize_t r = NEXT(pwrite64)(fd, buf, n, offset);
  if (r > 0) trace_fd_op('W', fd, offset, r, buf);
  return r;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) { return pwrite64(fd, buf, n, offset); }

ssize_t write(int fd, const void* buf, size_t n) {
  if (fd == trace_fd || !regular(fd)) return NEXT(write)(fd, buf, n);
  counted();
  off_t at = lseek(fd, 0, SEEK_CUR);
  ssize_t r = NEXT(write)(fd, buf, n);
  if (r > 0) trace_fd_op('W', fd, at, r, buf);
  return r;
}

int ftruncate64(int fd, off_t length) {
  counted();
  int r = NEXT(ftruncate64)(fd, length);
  if (r == 0) trace_fd_op('T', fd, length, 0, NULL);
  return r;
}

int ftruncate(int fd, off_t length) { return ftruncate64(fd, length); }

int fallocate64(int fd, int mode, off_t offset, off_t len) {
  counted();
  return NEXT(fallocate64)(fd, mode, offset, len);
}

int fallocate(int fd, int mode, off_t offset, off_t len) { return fallocate64(fd, mode, offset, len); }

/* The name as the trace gives every name: its folder without links (as the names of open
 * files read back from /proc are), then the last part as the caller gave it. */
static char* full(const char* path, char* out, size_t cap) {
  char joined[4096], folder[4096];
  if (path[0] == '/') {
    snprintf(joined, sizeof joined, "%s", path);
  } else {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    snprintf(joined, sizeof joined, "%s/%s", cwd, path);
  }
  char* slash = strrchr(joined, '/');
  *slash = '\0';
  const char* f = realpath(joined[0] ? joined : "/", folder) ? (strcmp(folder, "/") == 0 ? "" : folder) : NULL;
  const size_t lf = f ? strlen(f) : 0, ln = strlen(slash + 1);
  if (f && lf + 1 + ln < cap) {
    memcpy(out, f, lf);
    out[lf] = '/';
    memcpy(out + lf + 1, slash + 1, ln + 1);
  } else {
    *slash = '/';
    snprintf(out, cap, "%s", joined);
  }
  return out;
}

int rename(const char* from, const char* to) {
  counted();
  int r = NEXT(rename)(from, to);
  if (r == 0 && trace_fd >= 0) {
    char a[4096], b[4096];
    trace('R', full(from, a, sizeof a), full(to, b, sizeof b), 0, 0, NULL);
  }
  return r;
}

int unlink(const char* path) {
  counted();
  int r = NEXT(unlink)(path);
  if (r == 0 && trace_fd >= 0) {
    char a[4096];
    trace('U', full(path, a, sizeof a), NULL, 0, 0, NULL);
  }
  return r;
}

int link(const char* from, const char* to) {
  counted();
  int r = NEXT(link)(from, to);
  if (r == 0 && trace_fd >= 0) {
    char a[4096], b[4096];
    trace('L', full(from, a, sizeof a), full(to, b, sizeof b), 0, 0, NULL);
  }
  return r;
}

int mkdir(const char* path, mode_t mode) {
  counted();
  return NEXT(mkdir)(path, mode);
}

static int opened(const char* path, int flags, int fd) {
  if (fd >= 0 && (flags & (O_CREAT | O_TRUNC)) && trace_fd >= 0) {
    char a[4096];
    trace((flags & O_TRUNC) ? 'C' : 'c', full(path, a, sizeof a), NULL, 0, 0, NULL);
  }
  return fd;
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (flags & (O_CREAT | O_TRUNC)) counted();
  return opened(path, flags, NEXT(open64)(path, flags, mode));
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (flags & (O_CREAT | O_TRUNC)) counted();
  return opened(path, flags, NEXT(open)(path, flags, mode));
}

int fsync(int fd) {
  int r = NEXT(fsync)(fd);
  if (r == 0) trace_fd_op('S', fd, 0, 0, NULL);
  return r;
}

int fdatasync(int fd) {
  int r = NEXT(fdatasync)(fd);
  if (r == 0) trace_fd_op('S', fd, 0, 0, NULL);
  return r;
}
