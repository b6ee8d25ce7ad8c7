// The LAN search answer of a simulated instrument.
#include <atomic>
#include <thread>

#include "kzbsim/kzbsim.h"

namespace kzbsim {

namespace {
const int kSearchPort = 65535;
const long kSliceUs = 50000;  // longest wait before the stop flag is looked at
}  // namespace

// State shared by the owner and the serving thread. The socket and the answer are set before the
// thread starts and the socket is closed only after the join, so they need no lock; the flag and
// the counter change while it runs and are atomic.
struct SearchResponder::Impl {
    std::string ip;
    std::string answer;
    int port = 0;
    SOCKET socket = INVALID_SOCKET;
    bool winsockStarted = false;
    std::atomic<bool> stopping{false};
    std::atomic<int> answered{0};
    std::thread thread;

    void Serve()
    {
        char buffer[1500];
        while (!stopping) {
            // select overwrites the set, so it is filled anew in each round.
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(socket, &readable);
            timeval slice = {0, kSliceUs};
            // A timeout and an error both lead back to the test of the stop flag.
            if (select(0, &readable, nullptr, nullptr, &slice) <= 0) continue;
            sockaddr_in from = {};
            int fromLength = sizeof from;
            int n = recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n != 1 || buffer[0] != 'X') continue;  // only the one-byte query is answered
            // Counted before it goes, so that whoever has the answer finds
            // it counted.
            ++answered;
            sendto(socket, answer.data(), static_cast<int>(answer.size()), 0, reinterpret_cast<sockaddr*>(&from),
                   fromLength);
        }
    }
};

SearchResponder::SearchResponder(const std::string& ip, const std::string& identity)
    : SearchResponder(ip, identity, kSearchPort)
{
}

SearchResponder::SearchResponder(const std::string& ip, const std::string& identity, int port)
    : impl_(std::make_unique<Impl>())
{
    impl_->ip = ip;
    impl_->answer = SearchAnswerFor(ip, identity);
    impl_->port = port;
}

// Destroying a std::thread that is still joinable would terminate the process, so the thread is
// joined first.
SearchResponder::~SearchResponder() { Stop(); }

bool SearchResponder::Start()
{
    // A second Start while the thread exists fails and leaves the running one alone.
    if (impl_->thread.joinable()) return false;
    if (!impl_->winsockStarted) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
        impl_->winsockStarted = true;
    }
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(impl_->port));
    address.sin_addr.s_addr = inet_addr(impl_->ip.c_str());
    int length = sizeof address;
    // A failure here closes the socket but leaves Winsock started; the flag keeps a later Start
    // from starting it twice, and Stop cleans it up.
    if (address.sin_addr.s_addr == INADDR_NONE || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(s);
        return false;
    }
    // With port 0 the system picks a free one; storing it lets Port() report it and a later Start
    // ask for it again.
    impl_->port = ntohs(address.sin_port);
    impl_->socket = s;
    impl_->thread = std::thread([this] { impl_->Serve(); });
    return true;
}

void SearchResponder::Stop()
{
    // The order matters: the flag ends the loop within about one slice, the join waits for that,
    // and only then may the socket go.
    impl_->stopping = true;
    if (impl_->thread.joinable()) impl_->thread.join();
    if (impl_->socket != INVALID_SOCKET) {
        closesocket(impl_->socket);
        impl_->socket = INVALID_SOCKET;
    }
    if (impl_->winsockStarted) {
        WSACleanup();
        impl_->winsockStarted = false;
    }
    // Cleared again so that Serve does not return at once after another Start.
    impl_->stopping = false;
}

int SearchResponder::QueriesAnswered() const { return impl_->answered; }

int SearchResponder::Port() const { return impl_->port; }

}  // namespace kzbsim
