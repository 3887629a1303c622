#pragma once
// A TCP proxy on 127.0.0.1 that a test puts between a program and its peer
// (the database server) to fail the link the way networks fail it.
//
//   vexo::testing::TcpProxy proxy(3050);       // listens on a free port
//   params.remote = true;
//   params.serverName = proxy.hostAndPort();   // "127.0.0.1/40123"
//   proxy.stall();    // every byte held both ways, connections kept, no reset
//   proxy.resume();   // what was held goes on, and what comes after it
//   proxy.cut();      // every connection reset; new ones are taken as before
//   proxy.refuse();   // new connections reset as soon as made, until allow()
//   proxy.heldFromClients();  // bytes held on their way to the peer
//
// While stalled, new connections are accepted and held like the others, as
// a paused server's kernel accepts them.
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace vexo::testing {

class TcpProxy {
 public:
  explicit TcpProxy(int targetPort);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int port() const { return port_; }
  // The server part of a Firebird database name through this proxy.
  QString hostAndPort() const { return QStringLiteral("127.0.0.1/%1").arg(port_); }

  // Once it returns, nothing more passes until resume().
  void stall();
  void resume();
  // Once it returns, every connection made so far is reset.
  void cut();
  // New connections are reset as soon as they are made (a server that
  // refuses them), until allow(); those made before pass as they do.
  void refuse();
  void allow();
  // Connections accepted so far, and those reset at once (refuse()).
  int accepted() const { return accepted_; }
  int refused() const { return refused_; }
  // Bytes the clients sent that wait in the proxy now (while stalled).
  int heldFromClients();
  // Reads that came from the programs' side so far: the requests a
  // program that waits for each answer sent (its round trips).
  int requests() const { return requests_; }

 private:
  struct Pair {
    int client;
    int server;
  };
  void serve();
  void acceptOne();
  bool forward(int from, int to);
  void wake();
  static void reset(int fd);

  int targetPort_;
  int listener_ = -1;
  int port_ = 0;
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::mutex mutex_;  // held while bytes pass; guards the flags and the pairs
  bool stalled_ = false;
  bool refusing_ = false;
  bool stopping_ = false;
  std::vector<Pair> pairs_;
  std::atomic<int> accepted_{0};
  std::atomic<int> refused_{0};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace vexo::testing
