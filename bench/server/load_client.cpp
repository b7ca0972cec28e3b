// accountd_load: drives a running account server with signed requests and reports what it
// did. Each connection is a thread of its own with a blocking TLS client, so the figures
// measure the server, not an event loop here.
//   accountd_load --port P --ca CERT [--ports P2,P3...] [--call login|register|fixed]
//                 [--mode keepalive|new|resume] [--connections N] [--seconds S]
//                 [--uids FILE] [--slow N] [--app-key K] [--secret S] [--verify no]
//                 [--from ADDRESS] [--requests N] [--acknowledged FILE]
// login: logs in as the accounts listed in FILE (one uid a line), each connection walking
// the list from its own place; register: opens accounts; fixed: `GET /healthz`, the front's
// fixed answer without the service or the store (the upper bound of the TLS stack).
// keepalive: one connection for all of a thread's requests; new: a new connection and a
// full handshake for each; resume: a new connection that resumes the last TLS session.
// --slow N first opens N connections that hold the server without finishing a request
// (a third idle, a third stopped in the handshake, a third sending a header byte a second).
// --from: the loopback address the connections come from (a client of its own behind a
// balancer); --requests N: each connection stops after N requests, answered or not, even
// before --seconds are up. --acknowledged FILE: the uid of every login answered with code 0,
// a line each, so that a drill can check each one's effect is in the database afterwards.
// Prints one line: call= mode= connections= slow= requests= errors= seconds= per_second=
// p50_ms= p99_ms=
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "account/request_signer.h"
#include "tls_client.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::vector<int> ports;
  std::string ca;
  std::string call = "login";
  std::string mode = "keepalive";
  int connections = 16;
  double seconds = 5;
  std::string uidsPath;
  int slow = 0;
  bool verify = true;  // --verify no: skip checking the server's certificate
  std::string from = "127.0.0.1";
  long requests = -1;  // each connection's most; negative: as many as the seconds allow
  std::string appKey = "12345678901234";
  std::string secret = "AbCdEf123456";
  std::string acknowledgedPath;
};

struct Tally {
  std::vector<float> latenciesMs;
  long errors = 0;
  std::vector<std::string> acknowledged;  // the uids of the logins answered with code 0
};

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The request of one call, signed now; `serial` makes each sign unique, so a server that
// accepts a sign only once accepts every one of these.
std::string Request(const Options& options, const std::string& uid, uint64_t serial, bool close) {
  std::string target = "/healthz";
  if (options.call != "fixed") {
    dg::SigningKeys keys;
    keys.appKey = options.appKey;
    keys.appSecret = options.secret;
    keys.version = "1.0.0";
    if (options.call == "login" && !uid.empty()) keys.userId = uid;
    const dg::RequestParams extra = {{"serial", std::to_string(serial)}};
    target = (options.call == "login" ? "/api_v2/auth/login?" : "/api_v2/auth/register?") +
             dg::BuildRequestData(keys, &extra, false, NowSeconds()).value_or("");
  }
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
}

// The first failure of a run is told on stderr, so a figure with errors says what they were.
void TellFirst(const std::string& what) {
  static std::once_flag told;
  std::call_once(told, [&] { std::cerr << "first error: " << what << "\n"; });
}

// Whether the server ends the connection after this answer ("Connection: close", as a
// draining instance or one at its keep-alive limits answers): the next request then goes on
// a new connection, as an HTTP client's does.
bool Closes(const dg::test::RawAnswer& answer) {
  std::string head = answer.head;
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.find("\r\nconnection: close\r\n") != std::string::npos;
}

bool Answered(const std::optional<dg::test::RawAnswer>& answer) {
  if (answer && answer->status == 200 && answer->body.find("\"code\":0") != std::string::npos) return true;
  TellFirst(answer ? answer->head.substr(0, answer->head.find('\r')) + " " + answer->body.substr(0, 200)
                   : std::string("no answer (the connection closed)"));
  return false;
}

void RunConnection(const Options& options, const std::vector<std::string>& uids, int index, Clock::time_point end,
                   Tally& tally) {
  dg::test::TlsClient client(options.verify ? options.ca : std::string());
  const int port = options.ports[static_cast<size_t>(index) % options.ports.size()];
  const bool keepAlive = options.mode == "keepalive";
  SSL_SESSION* session = nullptr;
  bool connected = false;
  size_t next = uids.empty() ? 0 : (static_cast<size_t>(index) * 7919) % uids.size();
  // Serials differ between runs too: two runs within one second send the same uids.
  static const uint64_t kRun = (uint64_t{std::random_device{}()} << 40) ^ static_cast<uint64_t>(NowSeconds());
  long made = 0;
  for (uint64_t serial = kRun + (static_cast<uint64_t>(index) << 28);
       Clock::now() < end && (options.requests < 0 || made < options.requests); ++serial, ++made) {
    const std::string uid = uids.empty() ? std::string() : uids[next++ % uids.size()];
    const std::string request = Request(options, uid, serial, !keepAlive);
    const auto start = Clock::now();
    if (!connected) {
      connected = client.Connect(port, options.from) && client.Handshake(options.mode == "resume" ? session : nullptr);
      if (!connected) {
        TellFirst("cannot connect to port " + std::to_string(port));
        ++tally.errors;
        continue;
      }
    }
    const auto answer = client.Send(request) ? client.Read() : std::nullopt;
    const bool ok = Answered(answer);
    const auto took = std::chrono::duration<float, std::milli>(Clock::now() - start).count();
    if (!ok) {
      ++tally.errors;
      connected = false;
      continue;
    }
    tally.latenciesMs.push_back(took);
    if (!uid.empty() && !options.acknowledgedPath.empty()) tally.acknowledged.push_back(uid);
    if (keepAlive && Closes(*answer)) {
      client.Close();
      connected = false;
    }
    if (!keepAlive) {
      if (options.mode == "resume") {
        if (session != nullptr) SSL_SESSION_free(session);
        session = client.TakeSession();
      }
      client.Close();
      connected = false;
    }
  }
  if (session != nullptr) SSL_SESSION_free(session);
}

// Connections that hold the server without ever finishing a request: plain sockets, so a
// thousand of them cost this side nothing.
class SlowClients {
 public:
  SlowClients(int count, int port) {
    for (int i = 0; i < count; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in server{};
      server.sin_family = AF_INET;
      server.sin_port = htons(static_cast<uint16_t>(port));
      inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
      if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) != 0) {
        if (fd >= 0) ::close(fd);
        continue;
      }
      if (i % 3 == 1) ::send(fd, "\x16\x03\x01\x40\x00", 5, MSG_NOSIGNAL);  // a handshake that never ends
      fds_.push_back(fd);
    }
    trickle_ = std::thread([this] {
      while (!stop_) {
        for (size_t i = 2; i < fds_.size(); i += 3) ::send(fds_[i], "G", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        for (int t = 0; t < 10 && !stop_; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  ~SlowClients() {
    stop_ = true;
    trickle_.join();
    for (int fd : fds_) ::close(fd);
  }
  size_t size() const { return fds_.size(); }

 private:
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::thread trickle_;
};

int Usage() {
  std::cerr << "usage: accountd_load --port P --ca CERT [--ports P,P...] [--call login|register|fixed]\n"
               "                     [--mode keepalive|new|resume] [--connections N] [--seconds S]\n"
               "                     [--uids FILE] [--slow N] [--app-key K] [--secret S] [--verify no]\n"
               "                     [--from ADDRESS] [--requests N] [--acknowledged FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]).rfind("--", 0) != 0) return Usage();
    args[argv[i] + 2] = argv[i + 1];
  }
  if (argc % 2 == 0 || !args.count("ca") || (!args.count("port") && !args.count("ports"))) return Usage();
  std::string ports = args.count("ports") ? args["ports"] : args["port"];
  for (size_t at = 0; at < ports.size();) {
    const size_t comma = std::min(ports.find(',', at), ports.size());
    options.ports.push_back(std::atoi(ports.substr(at, comma - at).c_str()));
    at = comma + 1;
  }
  options.ca = args["ca"];
  if (args.count("call")) options.call = args["call"];
  if (args.count("mode")) options.mode = args["mode"];
  if (args.count("connections")) options.connections = std::max(1, std::atoi(args["connections"].c_str()));
  if (args.count("seconds")) options.seconds = std::atof(args["seconds"].c_str());
  if (args.count("uids")) options.uidsPath = args["uids"];
  if (args.count("slow")) options.slow = std::max(0, std::atoi(args["slow"].c_str()));
  if (args.count("app-key")) options.appKey = args["app-key"];
  if (args.count("secret")) options.secret = args["secret"];
  if (args.count("verify")) options.verify = args["verify"] != "no";
  if (args.count("from")) options.from = args["from"];
  if (args.count("acknowledged")) options.acknowledgedPath = args["acknowledged"];
  if (args.count("requests")) options.requests = std::max(0L, std::atol(args["requests"].c_str()));
  if (options.call != "login" && options.call != "register" && options.call != "fixed") return Usage();
  if (options.mode != "keepalive" && options.mode != "new" && options.mode != "resume") return Usage();

  std::vector<std::string> uids;
  if (!options.uidsPath.empty()) {
    std::ifstream file(options.uidsPath);
    for (std::string line; std::getline(file, line);) {
      if (!line.empty()) uids.push_back(line);
    }
    if (uids.empty()) {
      std::cerr << "no uids in " << options.uidsPath << "\n";
      return 1;
    }
  }

  const auto slow = std::make_unique<SlowClients>(options.slow, options.ports.front());
  std::vector<Tally> tallies(static_cast<size_t>(options.connections));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
  for (int i = 0; i < options.connections; ++i) {
    threads.emplace_back(RunConnection, std::cref(options), std::cref(uids), i, end,
                         std::ref(tallies[static_cast<size_t>(i)]));
  }
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<float> all;
  long errors = 0;
  for (const Tally& tally : tallies) {
    all.insert(all.end(), tally.latenciesMs.begin(), tally.latenciesMs.end());
    errors += tally.errors;
  }
  std::sort(all.begin(), all.end());
  if (!options.acknowledgedPath.empty()) {
    std::ofstream file(options.acknowledgedPath);
    for (const Tally& tally : tallies) {
      for (const std::string& uid : tally.acknowledged) file << uid << "\n";
    }
    if (!file) {
      std::cerr << "cannot write " << options.acknowledgedPath << "\n";
      return 1;
    }
  }
  auto percentile = [&](double p) {
    return all.empty() ? 0.0
                       : static_cast<double>(
                             all[std::min(all.size() - 1, static_cast<size_t>(p * static_cast<double>(all.size())))]);
  };
  std::printf(
      "call=%s mode=%s connections=%d slow=%zu requests=%zu errors=%ld seconds=%.2f per_second=%.0f "
      "p50_ms=%.2f p99_ms=%.2f\n",
      options.call.c_str(), options.mode.c_str(), options.connections, slow->size(), all.size(), errors, elapsed,
      static_cast<double>(all.size()) / elapsed, percentile(0.50), percentile(0.99));
  return 0;
}
