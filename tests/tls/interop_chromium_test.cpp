// Debian's chromium, headless, fetches a page from a small HTTPS server built on the engine's
// server half: this checks the X25519MLKEM768 wire format against an implementation nobody
// here wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fixture.h"
#include "peer.h"

namespace tavan::tls {
namespace {

using namespace testing;

struct Client {
  int fd;
  std::unique_ptr<ServerHandshake> tls;
  bool answered = false;
};

constexpr std::string_view marker = "engine-page";

// Answers one HTTP/1.1 request once its head has arrived, then closes.
void serve(Client& c, std::vector<std::uint16_t>& groups) {
  if (c.answered || !c.tls->established()) return;
  const auto& in = c.tls->received();
  const std::string request(in.begin(), in.end());
  if (request.find("\r\n\r\n") == std::string::npos) return;
  char group[8];
  std::snprintf(group, sizeof group, "%04x", c.tls->group());
  const std::string body =
      "<html><body><p>" + std::string(marker) + " group " + group + "</p></body></html>";
  const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  c.tls->write(std::vector<std::uint8_t>(response.begin(), response.end()));
  c.tls->close();
  c.answered = true;
  groups.push_back(c.tls->group());
}

TEST(Chromium, FetchesAPageOverTheHybridGroup) {
  if (!onPath("chromium")) GTEST_SKIP() << "chromium not installed; peer test skipped";
  const Identity id = makeIdentity();
  const ServerConfig& config = id;
  int port = 0;
  const int listener = listenLoopback(port);
  ASSERT_GE(listener, 0);
  const auto profile =
      std::filesystem::temp_directory_path() / ("tavan-chromium-" + std::to_string(::getpid()));
  std::filesystem::create_directories(profile);
  Child browser(
      {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
       "--no-first-run", "--disable-background-networking", "--disable-component-update",
       "--disable-sync", "--user-data-dir=" + profile.string(), "--ignore-certificate-errors",
       "--dump-dom", "https://127.0.0.1:" + std::to_string(port) + "/"},
      /*dropErrors=*/true);
  ASSERT_TRUE(browser.started());

  std::vector<Client> clients;
  std::vector<std::uint16_t> groups;
  std::string page;
  const Nanos start = now();
  while (!browser.ended() && since(start) < 60'000'000'000) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}, {browser.output(), POLLIN, 0}};
    for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), 200);
    if (fds[0].revents & POLLIN) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients.push_back({fd, std::make_unique<ServerHandshake>(config)});
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buf[4096];
      const ssize_t n = ::read(browser.output(), buf, sizeof buf);
      if (n > 0) page.append(buf, static_cast<std::size_t>(n));
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
      Client& c = clients[i];
      bool gone = false;
      if (i + 2 < fds.size() && fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR)) {
        std::uint8_t buf[16384];
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
          c.tls->receive(Bytes(buf, static_cast<std::size_t>(n)));
        } else {
          gone = true;
        }
      }
      serve(c, groups);
      if (!c.tls->outbox().empty()) {
        writeAll(c.fd, c.tls->outbox());
        c.tls->outbox().clear();
      }
      if (gone || c.answered || c.tls->failed()) {
        if (c.tls->failed())
          ADD_FAILURE() << "a handshake failed, alert " << static_cast<int>(c.tls->alert())
                        << (c.tls->alertReceived() ? " from chromium" : " from us");
        ::close(c.fd);
        c.fd = -1;
      }
    }
    std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
  }
  page += browser.readUntil("</html>");
  for (const Client& c : clients) ::close(c.fd);
  ::close(listener);
  std::filesystem::remove_all(profile);

  ASSERT_FALSE(groups.empty()) << "no request was answered";
  for (std::uint16_t g : groups) EXPECT_EQ(g, group::x25519MlKem768);
  EXPECT_NE(page.find(std::string(marker) + " group 11ec"), std::string::npos) << page;
}

}  // namespace
}  // namespace tavan::tls
