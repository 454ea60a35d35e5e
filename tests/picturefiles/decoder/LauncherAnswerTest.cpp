// A launcher's answer is taken only when the process it names is its
// child: the program signals no process it has not checked is one of the
// decoders its launcher made.
#include "picturefiles/decoder/DecoderMessages.h"
#include "picturefiles/decoder/DecoderParts.h"
#include "picturefiles/decoder/LauncherProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

namespace tq {
namespace {

// A child of this process's, asleep until it is ended (or its parent ends).
// With `tell` given, it first starts a child of its own, asleep as well, and
// writes that child's number there.
pid_t sleeper(int tell = -1)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (tell >= 0) {
            const pid_t child = sleeper();
            (void)!::write(tell, &child, sizeof child);
        }
        for (;;) ::pause();
    }
    return pid;
}

// Whether process pid, of this process's or its child's, has not been
// ended: asleep until the test ends it, it is ended only if signalled.
bool notEnded(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// The program takes a decoder only once it has checked that the process its
// launcher named is that launcher's child, through the process's descriptor
// the launcher handed over: a launcher that names another process of the
// user's (by its number, by its descriptor, or both) has that answer taken
// for no decoder, and the process named is never signalled. The test plays
// the launcher on a channel of its own: a child of its own stands for the
// launcher, whose child is the decoder it made, and another child of the
// test's for the user's other process.
TEST(LauncherAnswer, ALauncherNamingAProcessNotItsChildGetsNoDecoder)
{
    int told[2];
    ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
    const pid_t launcher = sleeper(told[1]);
    const pid_t other = sleeper();
    pid_t decoder = 0;
    ASSERT_EQ(::read(told[0], &decoder, sizeof decoder), ssize_t(sizeof decoder));
    ::close(told[0]);
    ::close(told[1]);
    const auto handleOf = [](pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); };

    struct Case {
        const char* lie;
        pid_t named;
        pid_t reached;   // the process its descriptor reaches
        decoders::Decoder::Answer answer;
    };
    const Case cases[] = {
        {"another process, by number and descriptor", other, other, decoders::Decoder::Answer::NoDecoder},
        {"its decoder's number, another's descriptor", decoder, other, decoders::Decoder::Answer::NoDecoder},
        {"another's number, its decoder's descriptor", other, decoder, decoders::Decoder::Answer::NoDecoder},
        {"none: its decoder", decoder, decoder, decoders::Decoder::Answer::Made},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lie);
        int channel[2], decoderChannel[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel), 0);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, decoderChannel), 0);
        auto l = std::make_shared<decoders::Launcher>();
        l->pid = launcher;
        l->channel = channel[0];
        l->asked.push_back(decoders::Clock::now());
        decoders::LaunchedHead head;
        head.pid = c.named;
        const int handed[2] = {decoderChannel[0], handleOf(c.reached)};
        ASSERT_GE(handed[1], 0);
        ASSERT_TRUE(decoders::sendHead(channel[1], head, handed, 2));
        for (const int fd : handed) ::close(fd);
        decoders::Decoder made;
        EXPECT_EQ(decoders::Decoder::fromAnswer(l, made), c.answer);
        if (c.answer == decoders::Decoder::Answer::NoDecoder) {
            EXPECT_TRUE(notEnded(other)) << "the other process was signalled";
            EXPECT_TRUE(notEnded(decoder)) << "the launcher's child was signalled";
        } else {
            EXPECT_EQ(made.pid, decoder);
            made.letGo();
        }
        ::close(channel[0]);
        ::close(channel[1]);
        ::close(decoderChannel[1]);
    }
    for (const pid_t pid : {launcher, other}) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace
} // namespace tq
