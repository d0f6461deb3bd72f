// SPDX-License-Identifier: MIT
// motlet-load: a load generator for the saying service. One thread, non-blocking
// sockets and epoll. It keeps a number of connections in flight, checks that
// every reply is one whole frame followed by an orderly close, and reports the
// rate, the latency (connect to end of stream) and the errors by kind.
//
// Some connections can be made to misbehave (--mix KIND:EVERY), to see that the
// server keeps serving everyone else.

#include "sayings.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <random>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// The values index kindNames, deliveries and the --mix lookup, so both lists must keep the same
// order. Normal must stay first: parse() rejects the first name as a --mix kind, and report()
// starts its per-kind lines at 1.
enum Kind { Normal, Flood, Junk, HalfClose, Reset, Idle, Vanish, SlowRead, Held, KindCount };
const char *const kindNames[KindCount] = { "normal", "flood", "junk", "halfclose",
                                           "reset", "idle", "vanish", "slowread", "held" };

// Indexes errors and errorNames, in the same order. The functions that pass an error along use -1
// for a connection that ended without one.
enum Error { ConnectFailed, Timeout, ResetBeforeFrame, ShortFrame, Malformed, Trailing,
             ErrorCount };
const char *const errorNames[ErrorCount] = { "connect", "timeout", "reset", "short",
                                             "malformed", "trailing" };

struct Options
{
    std::string host = "127.0.0.1";
    int port = 0;
    int concurrency = 100;
    // When positive, this decides when to stop, and duration is then ignored by wantMore().
    long total = 0;
    double duration = 0;
    int timeoutMs = 5000;
    int idleMs = 3000;
    int slowMs = 1000;
    long hold = 0; // connections opened first and held, unread, to the end
    double holdRate = 5000; // held connections opened per second
    int workers = 1;
    double rate = 0; // connections opened per second; 0 for as fast as served
    // Kept in command-line order, which matters because kindFor() takes the first entry that
    // matches.
    std::vector<std::pair<Kind, int>> mix;
};

// One slot's current connection. Slots are reused: openNow() resets the whole struct, and fd is -1
// while the slot has no socket.
struct Connection
{
    int fd = -1;
    Kind kind = Normal;
    bool connected = false;
    // Timeouts and latency count from here. For a held connection, run() sets it when reading
    // begins, not when the socket is opened.
    Clock::time_point start;
    Clock::time_point readFrom; // an idle or slow client reads only from then on
    std::string received;
    // Bytes still to send, counted from the end of flood or junk, so the next byte is at size -
    // toSend.
    size_t toSend = 0;
};

const size_t floodBytes = 1 << 20;
const size_t junkBytes = 4096;
// A two-byte length prefix and the largest block it can announce: 2 + 65535 = 65537 bytes. A
// longer reply must have bytes after its frame, so reading can stop there.
const size_t maxFrame = 2 + 65535;

// Does not return: it exits with status 2. A null message, as from --help, prints the usage text
// alone.
[[noreturn]] void usage(const char *message)
{
    if (message)
        fprintf(stderr, "motlet-load: %s\n", message);
    fprintf(stderr,
            "usage: motlet-load --port PORT [--host ADDR] [--concurrency N]\n"
            "                   (--total N | --duration SECONDS) [--timeout-ms MS]\n"
            "                   [--mix KIND:EVERY ...] [--idle-ms MS] [--workers N]\n"
            "                   [--rate PER_SECOND] [--hold N [--hold-rate PER_SECOND]]\n"
            "                   [--slow-ms MS]\n"
            "kinds: flood junk halfclose reset idle vanish slowread\n"
            "--hold N opens N connections, 5000 a second, and reads them only at the end;\n"
            "slowread clients read one byte every --slow-ms (1000)\n");
    exit(2);
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so that the loop does not read the value as
        // an option.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage((arg + " needs a value").c_str());
            return argv[++i];
        };
        if (arg == "--host")
            o.host = value();
        else if (arg == "--port")
            o.port = atoi(value());
        else if (arg == "--concurrency")
            o.concurrency = atoi(value());
        else if (arg == "--total")
            o.total = atol(value());
        else if (arg == "--duration")
            o.duration = atof(value());
        else if (arg == "--timeout-ms")
            o.timeoutMs = atoi(value());
        else if (arg == "--idle-ms")
            o.idleMs = atoi(value());
        else if (arg == "--slow-ms")
            o.slowMs = atoi(value());
        else if (arg == "--hold")
            o.hold = atol(value());
        else if (arg == "--hold-rate")
            o.holdRate = atof(value());
        else if (arg == "--workers")
            o.workers = atoi(value());
        else if (arg == "--rate")
            o.rate = atof(value());
        else if (arg == "--mix") {
            const std::string mix = value();
            // "flood:10" splits into the name "flood" and every = 10. Without a colon the whole
            // text is the name and every is 0, which the check below rejects.
            const size_t colon = mix.find(':');
            const std::string name = mix.substr(0, colon);
            const int every = colon == std::string::npos ? 0 : atoi(mix.c_str() + colon + 1);
            const auto found = std::find(kindNames, kindNames + KindCount, name);
            // The end test comes first because *found may not be read there. "normal" is refused
            // since it is what remains when no entry matches, and "held" because those connections
            // come from --hold.
            if (found == kindNames + KindCount || found == kindNames || *found == kindNames[Held]
                || every < 1)
                usage(("bad --mix " + mix).c_str());
            o.mix.emplace_back(Kind(found - kindNames), every);
        } else if (arg == "--help") {
            usage(nullptr);
        } else {
            usage(("unknown argument " + arg).c_str());
        }
    }
    if (o.port < 1 || o.port > 65535)
        usage("--port must be 1..65535");
    if (o.concurrency < 1 || (o.total <= 0 && o.duration <= 0))
        usage("need --concurrency >= 1 and --total or --duration");
    // No more workers than connections, so that each worker process gets at least one slot.
    if (o.workers < 1 || o.workers > o.concurrency)
        usage("--workers must be 1..concurrency");
    if (o.hold < 0 || o.holdRate <= 0 || o.slowMs < 1)
        usage("--hold must be >= 0, --hold-rate > 0 and --slow-ms >= 1");
    return o;
}

// Slots 0 to concurrency - 1 carry the load; those after them are the held connections. A load
// slot goes from openNow() through handle(), established() and complete() to finish(), which hands
// it to openNext() for another round. scan() does what depends on time. The parent of several
// workers also uses an object of this class, without run(), to add up their figures.
class LoadGenerator
{
public:
    explicit LoadGenerator(const Options &options)
        : o(options), connections(size_t(options.concurrency + options.hold))
    {
        for (int i = 0; i < sayingCount; ++i)
            frames.push_back(expectedFrame(sayings[i]));
        memset(&address, 0, sizeof(address));
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(o.port));
        if (inet_pton(AF_INET, o.host.c_str(), &address.sin_addr) != 1)
            usage("--host must be an IPv4 address");
        epoll = epoll_create1(EPOLL_CLOEXEC);
        junk.resize(junkBytes);
        // The fixed seed makes the junk the same bytes in every run.
        std::mt19937 random(12345);
        for (char &c : junk)
            c = char(random());
        flood.assign(floodBytes, 'f');
    }

    void run()
    {
        // Both are set before the first connection opens, because wantMore() and the paced opening
        // measure from them.
        started = Clock::now();
        deadline = started + std::chrono::milliseconds(long(o.duration * 1000));
        for (size_t slot = 0; slot < size_t(o.concurrency); ++slot)
            openNext(slot);
        loop();
        // The load is over: now the held connections read what they got.
        readingHeld = true;
        for (size_t slot = size_t(o.concurrency); slot < connections.size(); ++slot) {
            Connection &c = connections[slot];
            // This held connection failed at once in connectToServer() and is already counted as
            // an error.
            if (c.fd < 0)
                continue;
            // The timeout must cover the reading only. Counted from the opening, a long load would
            // make every held connection late at the first scan.
            c.start = Clock::now();
            epoll_event ev = {};
            // These sockets were not in the epoll set before, so the first event also completes
            // their connect in handle().
            ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
            ev.data.u32 = uint32_t(slot);
            epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &ev);
            ++active;
        }
        loop();
        seconds = std::chrono::duration<double>(Clock::now() - started).count();
    }

    void loop()
    {
        std::vector<epoll_event> events(1024);
        Clock::time_point nextScan = Clock::now();
        // At a fixed rate there can be moments with nothing active while connections are still
        // due, hence the free slots test. Without a rate freeSlots stays empty, and each slot
        // reopens itself in finish(). Held connections are not in active yet, so those still to be
        // opened are asked for separately.
        while (active > 0 || (!freeSlots.empty() && wantMore()) || holdingMore()) {
            openHeldPaced();
            openPaced();
            // Paced opening needs a wake-up each millisecond to keep its schedule. Otherwise 20 ms
            // is enough, as events end the wait early and only scan() depends on the clock.
            const int wait = o.rate > 0 || holdingMore() ? 1 : 20;
            const int n = epoll_wait(epoll, events.data(), int(events.size()), wait);
            for (int i = 0; i < n; ++i)
                handle(events[i].data.u32, events[i].events);
            const Clock::time_point now = Clock::now();
            // scan() walks every slot, so it runs at most about once in 20 ms however often events
            // arrive.
            if (now >= nextScan) {
                scan(now);
                nextScan = now + std::chrono::milliseconds(20);
            }
        }
    }

    // Workers send their figures to the parent through a pipe.
    void writeTo(int fd) const
    {
        // The order and sizes here must match mergeFrom(). The values go as raw memory, which
        // works because both ends are the same program after a fork. The last count tells the
        // reader how many latencies follow.
        const long counts[] = { connectedOrPending, dropped, long(latencies.size()) };
        writeAll(fd, counts, sizeof(counts));
        writeAll(fd, deliveries, sizeof(deliveries));
        writeAll(fd, errors, sizeof(errors));
        writeAll(fd, &seconds, sizeof(seconds));
        writeAll(fd, latencies.data(), latencies.size() * sizeof(uint32_t));
    }

    bool mergeFrom(int fd)
    {
        long counts[3];
        long moreDeliveries[KindCount];
        long moreErrors[ErrorCount];
        double moreSeconds;
        // The fixed-size part is read completely before anything is added, so a worker that died
        // earlier leaves the totals untouched.
        if (!readAll(fd, counts, sizeof(counts)) || !readAll(fd, moreDeliveries, sizeof(moreDeliveries))
            || !readAll(fd, moreErrors, sizeof(moreErrors)) || !readAll(fd, &moreSeconds, sizeof(moreSeconds)))
            return false;
        connectedOrPending += counts[0];
        dropped += counts[1];
        for (int k = 0; k < KindCount; ++k)
            deliveries[k] += moreDeliveries[k];
        for (int e = 0; e < ErrorCount; ++e)
            errors[e] += moreErrors[e];
        // The workers run side by side, so their times are not added: 10.0 s and 10.2 s make 10.2
        // s, and the rate becomes all normal deliveries over the longest run.
        seconds = std::max(seconds, moreSeconds);
        const size_t old = latencies.size();
        latencies.resize(old + size_t(counts[2]));
        return readAll(fd, latencies.data() + old, size_t(counts[2]) * sizeof(uint32_t));
    }

    int exitStatus() const
    {
        long errorTotal = 0;
        for (long count : errors)
            errorTotal += count;
        return errorTotal == 0 ? 0 : 1;
    }

private:
    bool wantMore() const
    {
        // opened counts attempts, so connections that failed or vanished use up the total too.
        if (o.total > 0)
            return opened < o.total;
        return Clock::now() < deadline;
    }

    bool holdingMore() const { return !readingHeld && heldOpened < o.hold; }

    // With flood:10 and then junk:5, index 4 is junk and index 9 is flood: both entries match 9,
    // and the first one wins. Indexes 0 to 3 stay normal.
    Kind kindFor(long index) const
    {
        for (const auto &entry : o.mix) {
            if (index % entry.second == entry.second - 1)
                return entry.first;
        }
        return Normal;
    }

    // At a fixed rate, connection i opens at start + i / rate, on any free slot.
    void openPaced()
    {
        if (o.rate <= 0)
            return;
        const Clock::time_point now = Clock::now();
        while (!freeSlots.empty() && wantMore()) {
            // At a rate of 200, connection 3 is due 15000 microseconds after the start. The time
            // is computed from the start and not from the previous opening, so delays do not add
            // up: after a late wake-up the loop opens whatever is overdue.
            const auto due = started + std::chrono::microseconds(long(double(opened) * 1e6 / o.rate));
            if (due > now)
                return;
            const size_t slot = freeSlots.back();
            // Removed before openNow(), which may put the same slot back when the connect fails.
            freeSlots.pop_back();
            openNow(slot);
        }
    }

    // Held connection i opens at start + i / holdRate, so that the server's
    // queue of clients waiting to be accepted does not overflow; a client
    // whose handshake the system dropped there would wait for ever.
    void openHeldPaced()
    {
        const Clock::time_point now = Clock::now();
        while (holdingMore()) {
            const auto due = started + std::chrono::microseconds(long(double(heldOpened) * 1e6 / o.holdRate));
            if (due > now)
                return;
            // With a concurrency of 100, the held connections take slots 100, 101 and so on. One
            // that fails still uses up its slot and its place in the count.
            openHeld(size_t(o.concurrency + heldOpened++));
        }
    }

    // A connection that is opened and then left alone until the load is over.
    void openHeld(size_t slot)
    {
        // The socket is not added to epoll and not counted in active, so neither events nor
        // timeouts touch it until run() registers it.
        Connection &c = connections[slot];
        c.kind = Held;
        c.fd = connectToServer();
    }

    // A non-blocking socket connecting to the server, or -1 (counted) when
    // the connect fails at once.
    int connectToServer()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Without a socket there is nothing to measure, so this ends the process instead of
        // counting as a server error.
        if (fd < 0) {
            perror("motlet-load: socket");
            exit(3);
        }
        const int r = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        // EINPROGRESS is the normal answer for a non-blocking connect. The outcome arrives later
        // as an event, and handle() reads it from SO_ERROR.
        if (r != 0 && errno != EINPROGRESS) {
            ++errors[ConnectFailed];
            ::close(fd);
            return -1;
        }
        ++connectedOrPending;
        return fd;
    }

    void openNext(size_t slot)
    {
        // At a fixed rate the slot waits on the free list until openPaced() finds a connection
        // due. Otherwise it is used again at once.
        if (o.rate > 0)
            freeSlots.push_back(slot);
        else
            openNow(slot);
    }

    // Tries until one connection is registered or no more are wanted. At a fixed rate a failed or
    // vanished attempt gives the slot back instead, so that the next one waits for its own time.
    void openNow(size_t slot)
    {
        while (wantMore()) {
            Connection &c = connections[slot];
            // Clears what the previous connection left, above all received and connected. Old
            // bytes would make the next reply look too long.
            c = Connection();
            c.kind = kindFor(opened++);
            c.start = Clock::now();
            c.fd = connectToServer();
            if (c.fd < 0) {
                if (o.rate > 0) {
                    freeSlots.push_back(slot);
                    return;
                }
                continue;
            }
            if (c.kind == Vanish) {
                // Gone before the server can have handled it.
                ::close(c.fd);
                c.fd = -1;
                ++dropped;
                if (o.rate > 0) {
                    freeSlots.push_back(slot);
                    return;
                }
                continue;
            }
            epoll_event ev = {};
            // EPOLLOUT is what reports the end of the handshake. updateInterest() drops it
            // afterwards unless there is data to send.
            ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
            ev.data.u32 = uint32_t(slot);
            epoll_ctl(epoll, EPOLL_CTL_ADD, c.fd, &ev);
            ++active;
            return;
        }
    }

    // Closes the socket, which also takes it out of the epoll set, and counts the error unless it
    // is -1. The slot may already hold a new connection on return, so callers must not go on as if
    // it were the old one. Held slots are not reopened.
    void finish(size_t slot, int error)
    {
        Connection &c = connections[slot];
        if (error >= 0)
            ++errors[error];
        ::close(c.fd);
        c.fd = -1;
        --active;
        if (c.kind != Held)
            openNext(slot);
    }

    // Returns false when the connection ended here.
    bool established(size_t slot)
    {
        Connection &c = connections[slot];
        c.connected = true;
        switch (c.kind) {
        case Flood:
            c.toSend = floodBytes;
            break;
        case Junk:
            c.toSend = junkBytes;
            break;
        case HalfClose:
            // The server sees the end of the client's stream, while the reply can still be
            // received.
            shutdown(c.fd, SHUT_WR);
            break;
        case Reset: {
            // Lingering switched on with a time of zero makes close() send a reset instead of an
            // orderly end. It counts as dropped, neither a delivery nor an error.
            linger l = { 1, 0 };
            setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
            ++dropped;
            finish(slot, -1);
            return false;
        }
        case Idle:
            c.readFrom = Clock::now() + std::chrono::milliseconds(o.idleMs);
            break;
        case SlowRead:
            // The first byte is due at once; scan() then moves the time on by slowMs for each
            // read.
            c.readFrom = Clock::now();
            break;
        default:
            break;
        }
        // The socket is still registered for EPOLLOUT from the connect. Left so, a level-triggered
        // writable socket would wake the loop without pause.
        updateInterest(slot);
        return true;
    }

    void updateInterest(size_t slot)
    {
        Connection &c = connections[slot];
        epoll_event ev = {};
        if (c.kind != SlowRead && (c.kind != Idle || Clock::now() >= c.readFrom)) {
            ev.events = EPOLLIN | EPOLLRDHUP;
        } else {
            // Not reading yet: the server's close would keep a level-
            // triggered EPOLLRDHUP (or EPOLLHUP) firing; one shot at most,
            // and scan() rearms the socket when its reading time comes, or
            // reads a slow client's next byte.
            ev.events = EPOLLONESHOT;
        }
        // Only flood and junk clients have something to send. They also keep reading, so a reply
        // that comes before they are done is not missed.
        if (c.toSend > 0)
            ev.events |= EPOLLOUT;
        ev.data.u32 = uint32_t(slot);
        // Modifying the entry also rearms a one-shot registration that has already fired.
        epoll_ctl(epoll, EPOLL_CTL_MOD, c.fd, &ev);
    }

    void handle(size_t slot, uint32_t events)
    {
        Connection &c = connections[slot];
        if (c.fd < 0)
            return;
        if (!c.connected) {
            int error = 0;
            socklen_t length = sizeof(error);
            // An event alone does not say whether the connect worked; SO_ERROR holds its result, 0
            // for success.
            getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                finish(slot, ConnectFailed);
                return;
            }
            if (!(events & (EPOLLOUT | EPOLLIN)))
                return;
            // False means finish() has run, and the slot may already belong to another connection,
            // to which these events do not apply.
            if (!established(slot))
                return;
        }
        if ((events & EPOLLOUT) && c.toSend > 0) {
            const std::string &source = c.kind == Flood ? flood : junk;
            // After 1000 of 4096 junk bytes, toSend is 3096 and sending goes on at offset 1000.
            // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would end the
            // process.
            const ssize_t sent = send(c.fd, source.data() + (source.size() - c.toSend), c.toSend,
                                      MSG_NOSIGNAL);
            if (sent > 0)
                c.toSend -= size_t(sent);
            else if (sent < 0 && errno != EAGAIN)
                c.toSend = 0; // the server has closed; the reply may still be there to read
            if (c.toSend == 0)
                updateInterest(slot);
        }
        // These clients are read from scan(), at their own time, whatever events arrive.
        if ((c.kind == Idle && Clock::now() < c.readFrom) || c.kind == SlowRead)
            return;
        if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))
            readFrom(slot);
    }

    // One step of a slow client. If no byte has come yet, nothing changes and scan() tries again
    // slowMs later.
    void readByte(size_t slot)
    {
        Connection &c = connections[slot];
        char byte;
        const ssize_t n = recv(c.fd, &byte, 1, 0);
        if (n > 0) {
            c.received += byte;
            if (c.received.size() > maxFrame)
                finish(slot, Trailing);
        } else if (n == 0) {
            complete(slot, true);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            complete(slot, false);
        }
    }

    // Reads until the socket is empty or the stream ends. Each way out through finish() or
    // complete() returns at once, because the slot may have been reused.
    void readFrom(size_t slot)
    {
        Connection &c = connections[slot];
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(c.fd, buffer, sizeof(buffer), 0);
            if (n > 0) {
                c.received.append(buffer, size_t(n));
                if (c.received.size() > maxFrame) {
                    finish(slot, Trailing);
                    return;
                }
                continue;
            }
            if (n == 0) {
                complete(slot, true);
                return;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if (errno == EINTR)
                continue;
            complete(slot, false);
            return;
        }
    }

    // The stream has ended, cleanly or with a reset.
    void complete(size_t slot, bool orderly)
    {
        Connection &c = connections[slot];
        const std::string &r = c.received;
        int error = -1;
        if (r.size() < 6) {
            error = orderly ? ShortFrame : ResetBeforeFrame;
        } else {
            // The first two bytes announce the block size. If they say 50, the reply must be
            // exactly 52 bytes: 51 is short, or a reset if the end was not orderly, and 53 is
            // trailing.
            const size_t blockSize = WireFormat::readBigEndian(r.data(), 2);
            if (r.size() < 2 + blockSize) {
                error = orderly ? ShortFrame : ResetBeforeFrame;
            } else if (r.size() > 2 + blockSize) {
                error = Trailing;
            } else if (std::find(frames.begin(), frames.end(), r) == frames.end()) {
                error = Malformed;
            } else if (!orderly && c.kind == Normal) {
                // A well-behaved client must see an orderly end of stream.
                error = ResetBeforeFrame;
            }
        }
        if (error < 0) {
            ++deliveries[c.kind];
            // Only normal clients count for latency; the others wait or send by design and would
            // distort it.
            if (c.kind == Normal) {
                const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                    Clock::now() - c.start);
                latencies.push_back(uint32_t(micros.count()));
            }
        }
        finish(slot, error);
    }

    void scan(Clock::time_point now)
    {
        const auto timeout = std::chrono::milliseconds(o.timeoutMs);
        for (size_t slot = 0; slot < connections.size(); ++slot) {
            Connection &c = connections[slot];
            // Skips slots without a socket, and held connections for as long as the load runs,
            // since they are meant to wait without a timeout.
            if (c.fd < 0 || (c.kind == Held && !readingHeld))
                continue;
            if (c.kind == SlowRead && c.connected && now >= c.readFrom) {
                // Moved on from the due time and not from now, so the 20 ms steps between scans do
                // not slow the average pace.
                c.readFrom += std::chrono::milliseconds(o.slowMs);
                readByte(slot);
                // If finish() has reopened the slot, c is already the next connection. Its start
                // is later than now, so the timeout test below cannot hit it.
                if (c.fd < 0)
                    continue;
            }
            if (c.kind == Idle && c.connected && now >= c.readFrom) {
                // The waiting time is over: this replaces the one-shot registration with normal
                // reading. readFrom() then fetches what arrived meanwhile.
                updateInterest(slot);
                readFrom(slot);
                if (c.fd < 0)
                    continue;
            }
            // The deliberate waiting is added to the allowance. With the defaults an idle client
            // gets 5000 + 3000 = 8000 ms, and a slow one 5000 + 1000 * 128 = 133000 ms.
            auto limit = timeout;
            if (c.kind == Idle)
                limit += std::chrono::milliseconds(o.idleMs);
            else if (c.kind == SlowRead)
                limit += std::chrono::milliseconds(long(o.slowMs) * 128); // a frame is at most 120 bytes
            if (now - c.start > limit)
                finish(slot, Timeout);
        }
    }

    // A write to a pipe may take only part of the data, so it repeats. On failure the worker
    // exits, and the parent notices the missing bytes in mergeFrom().
    static void writeAll(int fd, const void *data, size_t size)
    {
        const char *p = static_cast<const char *>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0)
                exit(3);
            p += n;
            size -= size_t(n);
        }
    }

    // False also when the stream ends early, which is how a worker that died shows up.
    static bool readAll(int fd, void *data, size_t size)
    {
        char *p = static_cast<char *>(data);
        while (size > 0) {
            const ssize_t n = ::read(fd, p, size);
            if (n <= 0)
                return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }

public:
    void report()
    {
        long delivered = 0;
        for (long count : deliveries)
            delivered += count;
        // percentile() and the maximum both rely on this order.
        std::sort(latencies.begin(), latencies.end());
        auto percentile = [this](double p) -> unsigned {
            if (latencies.empty())
                return 0;
            // With 200 samples, p = 0.50 takes index 100. The limit keeps the index inside the
            // list.
            return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
        };
        printf("connections %ld\n", connectedOrPending);
        printf("deliveries %ld\n", delivered);
        for (int k = 1; k < KindCount; ++k) {
            if (deliveries[k] > 0)
                printf("deliveries_%s %ld\n", kindNames[k], deliveries[k]);
        }
        printf("dropped %ld\n", dropped);
        printf("seconds %.3f\n", seconds);
        // Only normal deliveries count, but the time is that of the whole run, the final reading
        // of held connections included.
        printf("rate %.1f\n", double(deliveries[Normal]) / seconds);
        printf("latency_us p50 %u p99 %u max %u\n", percentile(0.50), percentile(0.99),
               latencies.empty() ? 0 : latencies.back());
        printf("errors");
        for (int e = 0; e < ErrorCount; ++e)
            printf(" %s=%ld", errorNames[e], errors[e]);
        printf("\n");
    }

    Options o;
    // Sized once in the constructor and never resized, so references to a slot stay valid while
    // other functions reopen it.
    std::vector<Connection> connections;
    std::vector<std::string> frames;
    std::vector<uint32_t> latencies;
    // Used only at a fixed rate; otherwise it stays empty.
    std::vector<size_t> freeSlots;
    std::string junk;
    std::string flood;
    sockaddr_in address;
    int epoll = -1;
    bool readingHeld = false;
    long heldOpened = 0;
    long opened = 0;
    // Connects that did not fail at once. Some may still be refused later and then appear among
    // the errors as well.
    long connectedOrPending = 0;
    // Sockets registered with epoll and not yet finished; loop() cannot end while there are some.
    long active = 0;
    long dropped = 0;
    long deliveries[KindCount] = {};
    long errors[ErrorCount] = {};
    Clock::time_point started;
    Clock::time_point deadline;
    double seconds = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse(argc, argv);
    // Every connection held open is a descriptor, and a login session's
    // soft limit (1024) is below what a burst or a flood holds: take what
    // the hard limit allows, as a server waiting in poll() does.
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (options.workers == 1) {
        LoadGenerator generator(options);
        generator.run();
        generator.report();
        return generator.exitStatus();
    }

    // Several processes, each with its share of the connections, so that
    // the generator is not what limits the rate.
    std::vector<int> pipes;
    for (int w = 0; w < options.workers; ++w) {
        Options share = options;
        share.concurrency = options.concurrency / options.workers
            + (w < options.concurrency % options.workers ? 1 : 0);
        share.rate = options.rate / options.workers;
        share.hold = options.hold / options.workers + (w < options.hold % options.workers ? 1 : 0);
        share.holdRate = options.holdRate / options.workers;
        if (options.total > 0)
            share.total = options.total / options.workers + (w < options.total % options.workers ? 1 : 0);
        int fds[2];
        if (pipe(fds) != 0) {
            perror("motlet-load: pipe");
            return 3;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            LoadGenerator generator(share);
            generator.run();
            generator.writeTo(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        pipes.push_back(fds[0]);
    }
    Options none = options;
    none.concurrency = 0;
    none.hold = 0;
    LoadGenerator total(none);
    for (int fd : pipes) {
        if (!total.mergeFrom(fd)) {
            fprintf(stderr, "motlet-load: a worker failed\n");
            return 3;
        }
        close(fd);
    }
    while (wait(nullptr) > 0) {
    }
    total.report();
    return total.exitStatus();
}
