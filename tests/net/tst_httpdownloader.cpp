// The downloader against the stand-in update server on 127.0.0.1 inside the test's private
// network namespace: saving, failures that keep an older file, progress rows, the names and
// folder taken at start, and the install and skip questions after an installer.
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "../gui/panelfixture.h"
#include "httpdownloader.h"
#include "settingsstore.h"
#include "updatefixture.h"

using namespace panelfixture;
using namespace updatefixture;

namespace {

// The file names that init writes into the settings as the newest master, slave and installer
// editions; the tests pick the target from the type passed to startDownload, mapping "从机" to
// kSlaveFile, "soft" to kInstaller and any other type to kMasterFile.
const QString kMasterFile = QStringLiteral("FW-9100-12.qbin");
const QString kSlaveFile = QStringLiteral("FW-9500-13.qbin");
const QString kInstaller = QStringLiteral("FW-9800-13.zip");

// Builds the expected contents for routes served with a "size": the bytes count 0 to 250 and wrap,
// so byte 251 is 0 again and byte 252 is 1. The tests compare whole saved files against
// generated(size).
QByteArray generated(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// Returns the marker "<missing>" when the file cannot be opened, so a missing target fails
// QCOMPARE with a visible value instead of looking like an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY only returns from this void helper on failure. The calling test goes on, and its own
// content checks then report the problem.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Each test starts a downloader against m_server, saves into m_save, and reads its result from the
// shared log rows, the saved file and the message boxes.
class tst_HttpDownloader : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase once, init and cleanup around every row of every test, and
    // cleanupTestCase at the end.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void savedFilePath_data();
    void savedFilePath();
    void skipVersionText_data();
    void skipVersionText();
    void downloads_data();
    void downloads();
    void stalledTransfers_data();
    void stalledTransfers();
    void progressRows_data();
    void progressRows();
    void progressSlot_data();
    void progressSlot();
    void targetTakenAtStart();
    void installerQuestions_data();
    void installerQuestions();

private:
    // One server serves the whole run, and each test only swaps its routes. One save folder is
    // used throughout and emptied after every test. The launcher records which installers were
    // started.
    UpdateServer m_server;
    QTemporaryDir m_save;
    FakeLauncher m_launcher;
};

void tst_HttpDownloader::initTestCase()
{
    // start reports its reason through why, which becomes the failure message.
    QString why;
    QVERIFY2(m_server.start(&why), qPrintable(why));
}

void tst_HttpDownloader::init()
{
    // The request log and launcher are cleared for each row, so request counts and started lists
    // only reflect the current row.
    m_server.clearRequests();
    m_launcher.reset();
    QVERIFY(m_save.isValid());
    // Puts back the save folder and the three edition names for every row. Rows then change single
    // keys with later writeConfig calls.
    writeConfig({{"SavePath", m_save.path()},
                 {"newMasterEdition", kMasterFile},
                 {"newSlaveEdition", kSlaveFile},
                 {"newsoftEdition", kInstaller}},
                true);
}

void tst_HttpDownloader::cleanup()
{
    // Emptying the folder here keeps the entry-list checks of later rows limited to their own
    // target.
    emptyFolder(m_save.path());
}

void tst_HttpDownloader::cleanupTestCase()
{
    m_server.stop();
}

void tst_HttpDownloader::savedFilePath_data()
{
    // An empty expected path means savedFilePath refuses the folder and name pair.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("folder and name") << "/data/fw" << "FW-9100-12.qbin" << "/data/fw/FW-9100-12.qbin";
    // A trailing slash on the folder must not give a doubled separator.
    QTest::newRow("folder with slash") << "/data/fw/" << "a.qbin" << "/data/fw/a.qbin";
    QTest::newRow("name with blanks") << "/data/my fw" << "FW 12.zip" << "/data/my fw/FW 12.zip";
    QTest::newRow("dots inside a name") << "/d" << "a..b.qbin" << "/d/a..b.qbin";
    // From here on every row expects an empty path. The reasons are: no folder, no name, "." or
    // "..", a name carrying path parts through slash, backslash or drive letter, and a control
    // character.
    QTest::newRow("folder not set") << "" << "FW-9100-12.qbin" << "";
    QTest::newRow("no name") << "/d" << "" << "";
    QTest::newRow("parent") << "/d" << ".." << "";
    QTest::newRow("current") << "/d" << "." << "";
    QTest::newRow("climbing") << "/d" << "../x.qbin" << "";
    QTest::newRow("absolute") << "/d" << "/etc/x.qbin" << "";
    QTest::newRow("backslash") << "/d" << "..\\x.qbin" << "";
    QTest::newRow("drive") << "/d" << "C:x.qbin" << "";
    QTest::newRow("control character") << "/d" << "a\nb.qbin" << "";
}

void tst_HttpDownloader::savedFilePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    // Called as a static member, without creating a downloader.
    QCOMPARE(HttpDownloader::savedFilePath(folder, name), path);
}

void tst_HttpDownloader::skipVersionText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The rows read as the number before the extension divided by ten: 13 gives 1.3, 20 gives 2
    // without a trailing zero, 05 gives 0.5 and 7 gives 0.7. A name with no number gives 0.
    // installerQuestions expects the "1.3" of kInstaller to be stored when a version is skipped.
    QTest::newRow("13") << "FW-9800-13.zip" << "1.3";
    QTest::newRow("20") << "FW-9800-20.zip" << "2";
    QTest::newRow("05") << "FW-9800-05.zip" << "0.5";
    QTest::newRow("letters") << "FW-9800-ab.zip" << "0";
    QTest::newRow("short") << "7.zip" << "0.7";
    QTest::newRow("empty") << "" << "0";
}

void tst_HttpDownloader::skipVersionText()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(HttpDownloader::skipVersionText(name), text);
}

void tst_HttpDownloader::downloads_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("route");  // served at /f; empty: the server is not asked
    QTest::addColumn<QJsonObject>("config"); // merged into the settings before the start
    QTest::addColumn<QString>("url");        // empty: the server's /f; "refused": a closed port
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("content"); // of the target file afterwards; "old": untouched
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("requests"); // -1: at least one (Qt asks again after a closed connection)

    // The expected result rows depend on type and Language. English texts are used for EN and
    // Chinese texts for CN.
    const QString hostSaved = "The host firmware is downloaded successfully";
    const QString hostFailed = "Failed to download the host firmware,Check the network and save path";
    const QString slaveFailed = "从机固件下载失败,请检查网络和保存路径";
    const QJsonObject none;

    // A 70000-byte body with a length header is saved byte for byte after exactly one request.
    QTest::newRow("with a length") << "主机" << QJsonObject {{"size", 70000}} << none << "" << "EN"
                                   << generated(70000) << QStringList {hostSaved} << 1;
    // Without a length header the body still counts as complete once the connection ends cleanly.
    QTest::newRow("without a length, Chinese")
        << "从机" << QJsonObject {{"body", "firmware"}, {"length", false}} << none << "" << "CN"
        << QByteArray("firmware") << QStringList {"从机固件下载成功"} << 1;
    // No file can be made of nothing: an empty body is a failed download.
    QTest::newRow("empty 200") << "主机" << QJsonObject {{"body", ""}} << none << "" << "EN" << QByteArray("old")
                               << QStringList {hostFailed} << 1;
    // The installer type fails the same way, with its own Chinese failure text.
    QTest::newRow("empty 200 without a length, installer")
        << "soft" << QJsonObject {{"body", ""}, {"length", false}} << none << "" << "CN" << QByteArray("old")
        << QStringList {"上位机新版本下载失败,请检查网络和保存路径"} << 1;
    // Every failing row expects "old", meaning the file written before the start is neither
    // replaced nor removed.
    QTest::newRow("404 keeps the older file") << "主机" << QJsonObject {{"status", 404}} << none << "" << "EN"
                                              << QByteArray("old") << QStringList {hostFailed} << 1;
    // The 302 counts as a failure, and /g is never asked for, so the request count stays at one.
    QTest::newRow("redirect is not followed")
        << "主机" << QJsonObject {{"status", 302}, {"location", "{base}/g"}} << none << "" << "EN"
        << QByteArray("old") << QStringList {hostFailed} << 1;
    // The body is cut after 5000 of 100000 bytes. That part must not replace the older file.
    QTest::newRow("interrupted") << "从机" << QJsonObject {{"size", 100000}, {"cut", 5000}} << none << "" << "CN"
                                 << QByteArray("old") << QStringList {slaveFailed} << 1;
    // The requests column is -1 because the number of attempts after a dropped connection is not
    // fixed.
    QTest::newRow("empty reply") << "主机" << QJsonObject {{"drop", true}} << none << "" << "EN" << QByteArray("old")
                                 << QStringList {hostFailed} << -1;
    // No request reaches the server because the URL points to a closed port.
    QTest::newRow("refused") << "主机" << none << none << "refused" << "EN" << QByteArray("old")
                             << QStringList {hostFailed} << 0;
    // The .invalid top-level domain is reserved and never resolves, so no request is made.
    QTest::newRow("reserved domain") << "主机" << none << none << "http://update.quelt.invalid/f" << "EN"
                                     << QByteArray("old") << QStringList {hostFailed} << 0;
    // The request is made, but saving fails because the folder does not exist.
    QTest::newRow("folder missing") << "主机" << QJsonObject {{"body", "x"}} << QJsonObject {{"SavePath", "/nonexistent/fw"}}
                                    << "" << "EN" << QByteArray("old") << QStringList {hostFailed} << 1;
    // Not even root may create a file there.
    QTest::newRow("folder not writable") << "主机" << QJsonObject {{"body", "x"}} << QJsonObject {{"SavePath", "/proc"}}
                                         << "" << "EN" << QByteArray("old") << QStringList {hostFailed} << 1;
    // The requests column is 0: with no save folder the download is refused before anything is
    // sent.
    QTest::newRow("save folder not set") << "从机" << QJsonObject {{"body", "x"}} << QJsonObject {{"SavePath", ""}}
                                         << "" << "CN" << QByteArray("old") << QStringList {slaveFailed} << 0;
    // Names from the settings that climb out, are absolute or are empty are refused before any
    // request. The check against the outside path later confirms nothing landed beside the
    // temporary folder.
    QTest::newRow("name from the server climbs out")
        << "主机" << QJsonObject {{"body", "x"}} << QJsonObject {{"newMasterEdition", "../" + kMasterFile}} << ""
        << "EN" << QByteArray("old") << QStringList {hostFailed} << 0;
    QTest::newRow("name from the server is absolute")
        << "主机" << QJsonObject {{"body", "x"}} << QJsonObject {{"newMasterEdition", "/tmp/" + kMasterFile}} << ""
        << "EN" << QByteArray("old") << QStringList {hostFailed} << 0;
    QTest::newRow("no name") << "主机" << QJsonObject {{"body", "x"}} << QJsonObject {{"newMasterEdition", ""}} << ""
                             << "EN" << QByteArray("old") << QStringList {hostFailed} << 0;
    // A type outside "主机", "从机" and "soft" is still fetched once, but logs no row and leaves the
    // target untouched.
    QTest::newRow("other type saves nothing")
        << "boot" << QJsonObject {{"body", "x"}} << none << "" << "EN" << QByteArray("old") << QStringList() << 1;
}

void tst_HttpDownloader::downloads()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, route);
    QFETCH(QJsonObject, config);
    QFETCH(QString, url);
    QFETCH(QString, language);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    QFETCH(int, requests);

    m_server.setRoutes({{"/f", route}});
    // Language goes into the row's config so a single writeConfig call applies both.
    config.insert("Language", language);
    writeConfig(config);
    // "boot" falls to kMasterFile, so the "other type" row checks that the master file stays
    // "old".
    const QString target = m_save.filePath(type == QStringLiteral("从机") ? kSlaveFile
                                           : type == QStringLiteral("soft") ? kInstaller
                                                                           : kMasterFile);
    // Writing "old" first tells a kept file apart from one that was truncated or deleted.
    writeFile(target, "old");
    // Where a climbing name would have put the file.
    const QString outside = QFileInfo(m_save.path() + "/../" + kMasterFile).absoluteFilePath();
    // Removing any leftover file there means the final existence check only sees files made by
    // this row.
    QFile::remove(outside);

    BoxSequence boxes({}); // an installer question would show here
    // The log position before the start; logSince and textsSince return only rows logged after it.
    const int first = logCount();
    if (url == QLatin1String("refused"))
        url = closedPortUrl() + "/f";
    else if (url.isEmpty())
        url = m_server.url() + "/f";
    (new HttpDownloader)->startDownload(QUrl(url), type);
    // With no rows expected there is nothing to wait on, so a fixed second gives the request time.
    // Otherwise the test waits up to 10 s for the expected number of rows.
    if (rows.isEmpty())
        QTest::qWait(1000);
    else
        QTRY_COMPARE_WITH_TIMEOUT(logSince(first).size(), rows.size(), 10000);
    QTest::qWait(100); // nothing further comes

    QCOMPARE(textsSince(first), rows);
    // Failure rows are expected in the normal colour as well.
    for (const LogRow& row : logSince(first))
        QVERIFY(!row.red);
    QCOMPARE(boxes.titles, QStringList());
    QCOMPARE(readFile(target), content);
    // A negative value only demands that the server saw some request.
    if (requests < 0)
        QVERIFY(!m_server.requests().isEmpty());
    else
        QCOMPARE(m_server.requests().size(), requests);
    // A climbing name must not have written outside the save folder.
    QVERIFY(!QFile::exists(outside));
    // Nothing half-written is left beside the target.
    QCOMPARE(QDir(m_save.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(target).fileName()});
}

void tst_HttpDownloader::stalledTransfers_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonObject>("route");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("content"); // of the target file afterwards

    // The transfer stalls after 5000 of 100000 bytes.
    QTest::newRow("stalls mid-body") << "主机" << QJsonObject {{"size", 100000}, {"stall", 5000}} << "EN"
                                     << QStringList {"Failed to download the host firmware,Check the network and save path"}
                                     << QByteArray("old");
    // The installer transfer stalls after 70000 bytes, with the Chinese text expected.
    QTest::newRow("installer stalls mid-body, Chinese")
        << "soft" << QJsonObject {{"size", 100000}, {"stall", 70000}} << "CN"
        << QStringList {"上位机新版本下载失败,请检查网络和保存路径"} << QByteArray("old");
    // The transfer stalls after one byte, with no length header, so no share of the whole can be
    // known.
    QTest::newRow("stalls without a length") << "从机" << QJsonObject {{"size", 100000}, {"stall", 1}, {"length", false}}
                                             << "CN" << QStringList {"从机固件下载失败,请检查网络和保存路径"}
                                             << QByteArray("old");
    // Slow, twice as long as the limit in all, but never still for as long: it is saved.
    QTest::newRow("slow but moving") << "主机" << QJsonObject {{"size", 20000}, {"chunk", 1000}, {"pause_ms", 150}}
                                     << "EN" << QStringList {"The host firmware is downloaded successfully"}
                                     << generated(20000);
}

// A transfer that brings no byte for the stall limit (shortened here from its 30 s) ends as a
// failed download, and an older file stays.
void tst_HttpDownloader::stalledTransfers()
{
    QFETCH(QString, type);
    QFETCH(QJsonObject, route);
    QFETCH(QString, language);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, content);

    // Only Language changes; the names and folder come from init.
    writeConfig({{"Language", language}});
    m_server.setRoutes({{"/f", route}});
    const QString target = m_save.filePath(type == QStringLiteral("从机") ? kSlaveFile
                                           : type == QStringLiteral("soft") ? kInstaller
                                                                           : kMasterFile);
    writeFile(target, "old");
    // Two No answers are ready in case the installer row asks, but titles must stay empty, meaning
    // no question follows a failed download.
    BoxSequence boxes({QMessageBox::No, QMessageBox::No});
    const int first = logCount();
    // The QPointer turns null when the downloader deletes itself, which marks the end without a
    // fixed wait.
    QPointer<HttpDownloader> downloader = new HttpDownloader;
    // 1500 ms is the limit. The "slow but moving" row sends 20 chunks of 1000 bytes 150 ms apart,
    // about 3 s in all, yet no single gap reaches the limit.
    downloader->setStallLimit(1500);
    downloader->startDownload(QUrl(m_server.url() + "/f"), type);
    // The wait is capped at 20 s; a stall that is never detected fails here.
    QTRY_VERIFY_WITH_TIMEOUT(downloader.isNull(), 20000);

    // The result rows, after any progress rows.
    QCOMPARE(textsSince(first).filter(QRegularExpression("^(?!downloaded：|已下载:)")), rows);
    // Progress rows are filtered out just above, so only the result rows are compared.
    QCOMPARE(readFile(target), content);
    // No partial or hidden file is left beside the target.
    QCOMPARE(QDir(m_save.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QFileInfo(target).fileName()});
    QCOMPARE(boxes.titles, QStringList());
}

void tst_HttpDownloader::progressRows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("length");
    QTest::addColumn<QString>("pattern");

    // The English pattern uses a full-width colon, unlike the rows expected from
    // onDownloadProgress in progressSlot_data.
    QTest::newRow("English") << "EN" << true << "^downloaded：(\\d+)%$";
    QTest::newRow("Chinese") << "CN" << true << "^已下载:(\\d+)%$";
    // Without a length header no share can be computed, so only the success row is expected.
    QTest::newRow("no length, no rows") << "EN" << false << "";
}

// A slow body of about 3.5 s gives rows at the 1.5 s polls, with growing shares of the whole.
void tst_HttpDownloader::progressRows()
{
    QFETCH(QString, language);
    QFETCH(bool, length);
    QFETCH(QString, pattern);

    writeConfig({{"Language", language}});
    // Ten chunks of 10000 bytes, 350 ms apart, take about 3.5 s, which spans at least two 1.5 s
    // polls.
    m_server.setRoutes({{"/slow", QJsonObject {{"size", 100000}, {"chunk", 10000}, {"pause_ms", 350}, {"length", length}}}});
    const int first = logCount();
    (new HttpDownloader)->startDownload(QUrl(m_server.url() + "/slow"), QStringLiteral("主机"));
    const QString saved =
        language == QLatin1String("CN") ? QStringLiteral("主机固件下载成功") : QStringLiteral("The host firmware is downloaded successfully");
    // The wait is capped at 15 s; the body alone needs about 3.5 s.
    QTRY_VERIFY_WITH_TIMEOUT(textsSince(first).contains(saved), 15000);

    QStringList rows = textsSince(first);
    // The success row must come last, and everything before it must be a progress row.
    QCOMPARE(rows.takeLast(), saved);
    if (pattern.isEmpty()) {
        QCOMPARE(rows, QStringList());
    } else {
        QVERIFY2(!rows.isEmpty(), "no progress row");
        // Starting at -1 lets a first row of 0% pass.
        int last = -1;
        for (const QString& row : rows) {
            const QRegularExpressionMatch match = QRegularExpression(pattern).match(row);
            QVERIFY2(match.hasMatch(), qPrintable(row));
            const int percent = match.captured(1).toInt();
            // Shares may repeat but never fall, and 100% is never logged as progress; the success
            // row stands for completion.
            QVERIFY(percent >= last && percent < 100);
            last = percent;
        }
    }
    // Progress logging must not disturb the saved body.
    QCOMPARE(readFile(m_save.filePath(kMasterFile)), generated(100000));
}

void tst_HttpDownloader::progressSlot_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qlonglong>("received");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<QString>("row"); // empty: none

    // 250000 of 1000000 gives 25.
    QTest::newRow("a quarter") << "EN" << 250000LL << 1000000LL << "downloaded:25%";
    QTest::newRow("a quarter, Chinese") << "CN" << 250000LL << 1000000LL << "已下载:25%";
    // 999 of 1000 gives 99: the fraction is dropped, not rounded to 100.
    QTest::newRow("fraction dropped") << "EN" << 999LL << 1000LL << "downloaded:99%";
    // 1500 of an announced 1000 gives 150; the share is not capped at 100.
    QTest::newRow("more than announced") << "EN" << 1500LL << 1000LL << "downloaded:150%";
    // A total of 0 logs nothing at all.
    QTest::newRow("no total") << "EN" << 10LL << 0LL << "";
}

// The progress slot of the downloader's interface (nothing connects it): the same shares.
void tst_HttpDownloader::progressSlot()
{
    QFETCH(QString, language);
    QFETCH(qlonglong, received);
    QFETCH(qlonglong, total);
    QFETCH(QString, row);

    writeConfig({{"Language", language}});
    // Created on the stack and never started; only the slot is called.
    HttpDownloader downloader;
    const int first = logCount();
    downloader.onDownloadProgress(received, total);
    QCOMPARE(textsSince(first), row.isEmpty() ? QStringList() : QStringList {row});
}

// A query that renames the newest file or a new save folder while the file travels changes
// nothing of where it is saved.
void tst_HttpDownloader::targetTakenAtStart()
{
    // A second empty folder, so anything saved into it is visible.
    QTemporaryDir otherFolder;
    // Three chunks 300 ms apart take about 0.9 s, so the settings change after 200 ms lands while
    // the body is still arriving.
    m_server.setRoutes({{"/slow", QJsonObject {{"size", 30000}, {"chunk", 10000}, {"pause_ms", 300}}}});
    const int first = logCount();
    (new HttpDownloader)->startDownload(QUrl(m_server.url() + "/slow"), QStringLiteral("主机"));
    QTest::qWait(200);
    // Changes the name and the folder together, mid-transfer.
    writeConfig({{"newMasterEdition", "FW-9100-14.qbin"}, {"SavePath", otherFolder.path()}});
    QTRY_VERIFY_WITH_TIMEOUT(textsSince(first).contains("The host firmware is downloaded successfully"), 10000);
    // The file still arrives whole, under the name and in the folder read at the start.
    QCOMPARE(readFile(m_save.filePath(kMasterFile)), generated(30000));
    QVERIFY(QDir(otherFolder.path()).isEmpty());
}

void tst_HttpDownloader::installerQuestions_data()
{
    // BoxSequence hands out these answers in order, one for each message box shown.
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("skipVersion"); // "kept": the value before stays
    QTest::addColumn<QString>("lastRow");

    const QString saved = "The new version of the upper computer is downloaded successfully";
    // Yes to the first question starts the installer, asks nothing more and leaves skipVersion at
    // "1.1".
    QTest::newRow("install") << QList<QMessageBox::StandardButton> {QMessageBox::Yes} << true << "kept" << saved;
    // The launcher fails, and the last row carries the installer path in place of %1.
    QTest::newRow("install fails") << QList<QMessageBox::StandardButton> {QMessageBox::Yes} << false << "kept"
                                   << "Failed to start the installation package: %1";
    // No, then Yes to skipping, stores "1.3", the text skipVersionText gives for kInstaller.
    QTest::newRow("skip this version") << QList<QMessageBox::StandardButton> {QMessageBox::No, QMessageBox::Yes}
                                       << true << "1.3" << saved;
    // Answering No twice is expected to clear skipVersion to an empty string.
    QTest::newRow("neither") << QList<QMessageBox::StandardButton> {QMessageBox::No, QMessageBox::No} << true << ""
                             << saved;
}

void tst_HttpDownloader::installerQuestions()
{
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, skipVersion);
    QFETCH(QString, lastRow);

    m_launcher.succeeds = startSucceeds;
    // "1.1" is seeded in both the JSON and the settings, so a "kept" row proves neither store was
    // written.
    writeJsonValue("skipVersion", "1.1");
    copyJsonKeyToSettings("skipVersion");
    m_server.setRoutes({{"/setup", QJsonObject {{"body", "installer"}}}});
    BoxSequence boxes(answers);
    const int first = logCount();
    (new HttpDownloader)->startDownload(QUrl(m_server.url() + "/setup"), QStringLiteral("soft"));
    // Waits until as many boxes were shown as answers were prepared.
    QTRY_COMPARE_WITH_TIMEOUT(boxes.titles.size(), answers.size(), 10000);
    // A short pause lets work that follows the last answer finish before checking.
    QTest::qWait(100);

    const QString path = m_save.filePath(kInstaller);
    QCOMPARE(readFile(path), QByteArray("installer"));
    QCOMPARE(boxes.titles.first(), QStringLiteral("downloaded successfully"));
    QCOMPARE(boxes.texts.first(), QStringLiteral(" Do you want to start installation now? "));
    if (answers.size() > 1) {
        QCOMPARE(boxes.titles.at(1), QStringLiteral("Tips"));
        QCOMPARE(boxes.texts.at(1), QStringLiteral("Do you want to skip automatic updates for this version?"));
    }
    // The installer path is started only when the first answer is Yes.
    QCOMPARE(m_launcher.started, answers.first() == QMessageBox::Yes ? QStringList {path} : QStringList());
    const QString expected = skipVersion == QLatin1String("kept") ? QStringLiteral("1.1") : skipVersion;
    // Both the JSON value and the settings must agree on the result.
    QCOMPARE(readJsonValue("skipVersion").toString(), expected);
    QCOMPARE(readSettingsValue("skipVersion").toString(), expected);
    // %1 rows are filled with the installer path, matching the failure text.
    QCOMPARE(textsSince(first).last(), lastRow.contains("%1") ? lastRow.arg(path) : lastRow);
}

QTEST_MAIN(tst_HttpDownloader)
#include "tst_httpdownloader.moc"
