/* A stand-in for the kernel's ALSA sequencer device, for machines without
 * /dev/snd/seq (containers, build machines): just enough for Qtractor's MIDI
 * engine to start, so that its audio engine runs through JACK. Preloaded by
 * scripts/try-hosts. Events written are drained and dropped; nothing is ever
 * read back. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sound/asound.h>
#include <sound/asequencer.h>

static int next_port = 0;
static unsigned char fakes[65536];

static void *drain(void *a) { char b[4096]; int fd = (int)(long)a; while (read(fd, b, sizeof b) > 0) {} return 0; }

static int make_fake(void) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) < 0) return -1;
  if (sv[0] < 65536) fakes[sv[0]] = 1;
  pthread_t t; pthread_create(&t, 0, drain, (void *)(long)sv[1]); pthread_detach(t);
  return sv[0];
}
static int is_seq(const char *p) { return p && strcmp(p, "/dev/snd/seq") == 0; }

#define OPEN_WRAP(name) \
int name(const char *p, int fl, ...) { \
  if (is_seq(p)) return make_fake(); \
  static int (*real)(const char *, int, ...); if (!real) real = dlsym(RTLD_NEXT, #name); \
  va_list ap; va_start(ap, fl); int m = va_arg(ap, int); va_end(ap); return real(p, fl, m); }
OPEN_WRAP(open)
OPEN_WRAP(open64)
int __open_2(const char *p, int fl) { if (is_seq(p)) return make_fake(); static int (*r)(const char*,int); if(!r) r=dlsym(RTLD_NEXT,"__open_2"); return r(p,fl); }
int __open64_2(const char *p, int fl) { if (is_seq(p)) return make_fake(); static int (*r)(const char*,int); if(!r) r=dlsym(RTLD_NEXT,"__open64_2"); return r(p,fl); }

int close(int fd) {
  static int (*real)(int); if (!real) real = dlsym(RTLD_NEXT, "close");
  if (fd >= 0 && fd < 65536 && fakes[fd]) { fakes[fd] = 0; shutdown(fd, SHUT_RDWR); }
  return real(fd);
}

int ioctl(int fd, unsigned long req, ...) {
  va_list ap; va_start(ap, req); void *arg = va_arg(ap, void *); va_end(ap);
  if (fd < 0 || fd >= 65536 || !fakes[fd]) {
    static int (*real)(int, unsigned long, ...); if (!real) real = dlsym(RTLD_NEXT, "ioctl");
    return real(fd, req, arg);
  }
  switch (req) {
    case SNDRV_SEQ_IOCTL_PVERSION: *(int *)arg = SNDRV_SEQ_VERSION; return 0;
    case SNDRV_SEQ_IOCTL_CLIENT_ID: *(int *)arg = 128; return 0;
    case SNDRV_SEQ_IOCTL_GET_CLIENT_INFO: {
      struct snd_seq_client_info *c = arg; int id = c->client;
      memset(c, 0, sizeof *c); c->client = id; c->type = USER_CLIENT; strcpy(c->name, "fake"); return 0; }
    case SNDRV_SEQ_IOCTL_CREATE_PORT: {
      struct snd_seq_port_info *p = arg; p->addr.client = 128;
      if (!(p->flags & SNDRV_SEQ_PORT_FLG_GIVEN_PORT)) p->addr.port = next_port++;
      return 0; }
    case SNDRV_SEQ_IOCTL_CREATE_QUEUE: { struct snd_seq_queue_info *q = arg; q->queue = 0; q->owner = 128; return 0; }
    case SNDRV_SEQ_IOCTL_QUERY_NEXT_CLIENT:
    case SNDRV_SEQ_IOCTL_QUERY_NEXT_PORT:
    case SNDRV_SEQ_IOCTL_QUERY_SUBS:
      errno = ENOENT; return -1;
    default: return 0;
  }
}
