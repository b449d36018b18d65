#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace gsd::testing {

// A local port that refuses connections: bound, so nobody else takes it, but never listening.
// Release hands the port over to a server that binds it next.
class RefusingPort {
public:
    RefusingPort() : mSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("could not reserve a local port");
        mPort = ntohs(address.sin_port);
    }
    ~RefusingPort() { Release(); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return mPort; }
    std::string Url(std::string_view path = "/") const {
        return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path);
    }

    void Release() {
        if (mSocket >= 0) ::close(mSocket);
        mSocket = -1;
    }

private:
    int mSocket;
    int mPort = 0;
};

}  // namespace gsd::testing
