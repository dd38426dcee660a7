/*
 * Checks that SingleInstance lets one copy run per folder. tryBecomeFirst() takes the lock at
 * NAME.lock in the given folder, and listen() opens a local socket at NAME.socket there. A later
 * copy that cannot get the lock sends the show request through that socket, and each request makes
 * the first copy emit showRequested once. Any other bytes are ignored, the lock goes when the
 * first copy is destroyed, and a stale file at the socket path is replaced. Anything else in the
 * way is described by blocker() or socketBlocker() with its kind and path.
 */
#include "platform/single_instance.h"

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    // Each test gets its own empty temporary folder, so its lock and socket never meet those of
    // another test.
    QTemporaryDir m_folder;
    QString folder() const { return m_folder.path(); }

    // Sends raw bytes to the socket, as a foreign program might.
    void sendRaw(const QByteArray& bytes) {
        QLocalSocket socket;
        // This is the path SingleInstance listens on: the name given to it plus .socket, inside
        // the folder.
        socket.connectToServer(folder() + QStringLiteral("/TOLVARNCONTROLCENTER.socket"));
        // A failed connection fails the test, but an ASSERT in a void helper only returns from the
        // helper, so the calling test goes on.
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
};

TEST_F(SingleInstanceTest, TheSecondCopyFindsTheFirstAndAsksItToShow) {
    platform::SingleInstance first(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    ASSERT_TRUE(first.tryBecomeFirst());
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &platform::SingleInstance::showRequested);

    platform::SingleInstance second(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    EXPECT_FALSE(second.tryBecomeFirst());
    // true means the first copy was reached.
    EXPECT_TRUE(second.sendShowRequest());
    QTRY_COMPARE(shown.count(), 1);
    // A second request is not merged with the first; each one emits showRequested again.
    EXPECT_TRUE(second.sendShowRequest());
    QTRY_COMPARE(shown.count(), 2);
}

TEST_F(SingleInstanceTest, AnythingButTheShowRequestIsIgnored) {
    platform::SingleInstance first(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    ASSERT_TRUE(first.tryBecomeFirst());
    ASSERT_TRUE(first.listen());
    QSignalSpy shown(&first, &platform::SingleInstance::showRequested);
    // Near misses, an extra space, a 4096-byte run and a bare newline; none of them may emit
    // showRequested.
    sendRaw("32772\n");
    sendRaw("32771");
    sendRaw("32771 \n");
    sendRaw(QByteArray(4096, 'x'));
    sendRaw("\n");
    // A fixed 50 ms wait gives the first copy time to read and drop the junk, since a QTRY check
    // cannot wait for nothing to happen.
    QTest::qWait(50);
    EXPECT_EQ(shown.count(), 0);
    // The real request still works after the junk, so the listener survived it.
    sendRaw(platform::SingleInstance::showRequest());
    QTRY_COMPARE(shown.count(), 1);
}

TEST_F(SingleInstanceTest, NobodyListeningMeansTheRequestIsDropped) {
    platform::SingleInstance lone(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    // With no lock holder and no socket, the request reports failure instead of waiting.
    EXPECT_FALSE(lone.sendShowRequest());
}

TEST_F(SingleInstanceTest, TheLockGoesWithTheFirstCopy) {
    auto first = std::make_unique<platform::SingleInstance>(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    ASSERT_TRUE(first->tryBecomeFirst());
    ASSERT_TRUE(first->listen());
    // Destroying the first copy frees both the lock and the socket for the next one.
    first.reset();
    platform::SingleInstance next(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    EXPECT_TRUE(next.tryBecomeFirst());
    EXPECT_TRUE(next.listen());
    EXPECT_TRUE(next.isListening());
}

TEST_F(SingleInstanceTest, ASocketLeftBehindIsReplaced) {
    // What a copy that was killed leaves: a file in the socket's place.
    QFile leftover(folder() + QStringLiteral("/TOLVARNCONTROLCENTER.socket"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    platform::SingleInstance first(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    ASSERT_TRUE(first.tryBecomeFirst());
    // listen() takes over the path despite the leftover file, and a request then gets through.
    EXPECT_TRUE(first.listen());
    QSignalSpy shown(&first, &platform::SingleInstance::showRequested);
    sendRaw(platform::SingleInstance::showRequest());
    QTRY_COMPARE(shown.count(), 1);
}

// Something in the lock file's place keeps every copy from starting: it is named, with its
// path, rather than taken for another copy.
TEST_F(SingleInstanceTest, SomethingInTheWayOfTheLockIsNamedWithItsPath) {
    const QString lock = folder() + QStringLiteral("/TOLVARNCONTROLCENTER.lock");
    const QString file = folder() + QStringLiteral("/elsewhere");
    struct Case {
        const char* what;
        std::function<bool()> make;
        const char* named;
    };
    // Each case puts one kind of thing at the lock's path and gives the words that blocker() must
    // use for it.
    const Case cases[] = {
        {"folder", [&] { return QDir().mkdir(lock); }, "a folder"},
        {"link to a file",
         [&] {
             QFile target(file);
             return target.open(QIODevice::WriteOnly) && QFile::link(file, lock);
         },
         "a symbolic link"},
        {"dangling link", [&] { return QFile::link(folder() + QStringLiteral("/none"), lock); },
         "a symbolic link"},
        {"link to a folder", [&] { return QFile::link(folder(), lock); }, "a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // make() must succeed, or the case would test nothing.
        ASSERT_TRUE(c.make());
        platform::SingleInstance copy(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
        EXPECT_FALSE(copy.tryBecomeFirst());
        // The description names both the kind of thing and the lock's full path.
        EXPECT_TRUE(copy.blocker().contains(QLatin1String(c.named))) << copy.blocker().toStdString();
        EXPECT_TRUE(copy.blocker().contains(lock)) << copy.blocker().toStdString();
        // QFile::remove takes away a file or a link; a real folder survives it and goes with
        // removeRecursively, which by then can no longer reach the test folder through a link.
        QFile::remove(lock);
        QDir(lock).removeRecursively();
        QFile::remove(file);
    }
    // With the way clear, the next copy starts; a copy that finds the first has nothing in its way.
    platform::SingleInstance first(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    ASSERT_TRUE(first.tryBecomeFirst());
    platform::SingleInstance second(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    EXPECT_FALSE(second.tryBecomeFirst());
    // A lock that another copy simply holds is not a blocker: blocker() stays empty.
    EXPECT_TRUE(second.blocker().isEmpty());
}

// A folder where the first copy would listen stays: the first copy runs without taking
// requests, and a later copy, which cannot reach it, can name what is in the way and where.
TEST_F(SingleInstanceTest, AFolderInTheWayOfTheSocketIsNamedWithItsPath) {
    const QString socket = folder() + QStringLiteral("/TOLVARNCONTROLCENTER.socket");
    ASSERT_TRUE(QDir().mkdir(socket));
    platform::SingleInstance first(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    ASSERT_TRUE(first.tryBecomeFirst());
    // listen() fails after tryBecomeFirst() succeeded, so this copy keeps the lock without taking
    // requests.
    EXPECT_FALSE(first.listen());
    platform::SingleInstance second(QStringLiteral("TOLVARNCONTROLCENTER"), folder());
    EXPECT_FALSE(second.tryBecomeFirst());
    EXPECT_TRUE(second.blocker().isEmpty());
    EXPECT_FALSE(second.sendShowRequest());
    // With no listener to reach, the second copy can still describe what sits at the socket path
    // and where it is.
    EXPECT_TRUE(second.socketBlocker().contains(QStringLiteral("a folder")))
        << second.socketBlocker().toStdString();
    EXPECT_TRUE(second.socketBlocker().contains(socket)) << second.socketBlocker().toStdString();
    // The folder is left in place, not removed.
    EXPECT_TRUE(QFileInfo(socket).isDir());
    // A socket there is no blocker.
    QDir().rmdir(socket);
    ASSERT_TRUE(first.listen());
    // Once the first copy listens, the socket path holds a real socket and socketBlocker() is
    // empty again.
    EXPECT_TRUE(second.socketBlocker().isEmpty());
    EXPECT_TRUE(second.sendShowRequest());
}

} // namespace
