/* Every socket of the verdan program is opened close-on-exec.
 *
 * The desktop window starts WebKit's helper processes (network and web processes)
 * with fork and exec while the program's own connections are open: the module's
 * HTTP clients and the embedded services' accepted connections. cpprestsdk and
 * Boost.Asio open them without close-on-exec, so each helper inherited both ends of
 * every open connection and kept them alive after the program closed its own
 * descriptors. A connection the services had closed for idleness then still looked
 * open to the client, which sent its next request into it and waited 30 seconds
 * for a reply nobody would read ("Failed to read HTTP status line").
 *
 * The program defines socket, accept and accept4 itself, so that the calls of the
 * libraries it loads come here; each adds SOCK_CLOEXEC and calls the C library's
 * own function. No descriptor of this program is meant to reach a child process
 * (WebKit's helpers get their channels through socketpair and explicit passing). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <sys/socket.h>

typedef int (*SocketFn)(int, int, int);
typedef int (*Accept4Fn)(int, struct sockaddr*, socklen_t*, int);

static SocketFn RealSocket(void) {
  static SocketFn real = NULL;
  if (!real) real = (SocketFn)dlsym(RTLD_NEXT, "socket");
  return real;
}

static Accept4Fn RealAccept4(void) {
  static Accept4Fn real = NULL;
  if (!real) real = (Accept4Fn)dlsym(RTLD_NEXT, "accept4");
  return real;
}

int socket(int domain, int type, int protocol) {
  SocketFn real = RealSocket();
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(domain, type | SOCK_CLOEXEC, protocol);
}

int accept4(int fd, struct sockaddr* addr, socklen_t* len, int flags) {
  Accept4Fn real = RealAccept4();
  if (!real) {
    errno = ENOSYS;
    return -1;
  }
  return real(fd, addr, len, flags | SOCK_CLOEXEC);
}

int accept(int fd, struct sockaddr* addr, socklen_t* len) { return accept4(fd, addr, len, 0); }
