/*
 * Sends one local file to, or fetches one file from, a remote folder through libcurl's easy
 * interface, one blocking transfer per call. upload and download first run check, then build the
 * address with urlOf, then hand transfer a lambda that adds only their own data callbacks.
 * transfer owns the curl handle and the shared options (allowed protocols, timeouts, TLS, account)
 * and turns a libcurl code into a Result. Downloads pass through a Sink that counts the remaining
 * allowance, and go into a QSaveFile that replaces the local file only after the whole transfer
 * has succeeded.
 */
#include "net/FileTransfer.h"

#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

// curl_global_init must run before any handle is made; the function-local static makes it run
// once, on the first transfer, and the result is not checked because a failed init shows up later
// as curl_easy_init returning null.
void initialiseCurlOnce()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(initialised);
}

// Lets a CurlHandle call curl_easy_cleanup on every return path of transfer, including the early
// failures.
struct CurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// libcurl's read callback for uploads: asks for at most size * count bytes; a return of 0 at end
// of file ends the upload, and a QIODevice read error aborts the transfer instead of sending a
// short file.
size_t readFromDevice(char *buffer, size_t size, size_t count, void *device)
{
    const qint64 read = static_cast<QIODevice *>(device)->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Where a download goes, and how many more bytes it may take.
struct Sink
{
    // Not owned; download's QSaveFile outlives the transfer.
    QIODevice *device;
    // Bytes still allowed; download sets it to the qint64 maximum when maxBytes is negative, so
    // only real limits ever trip.
    qint64 room;
    // Set so download can tell a size refusal apart from other write errors, which libcurl reports
    // the same way.
    bool overflowed = false;
};

// libcurl's write callback: a whole chunk is refused as soon as it would pass the allowance,
// before anything of it is written. With room 1000, a 600-byte chunk leaves 400, and a following
// 500-byte chunk sets overflowed.
size_t writeToSink(char *buffer, size_t size, size_t count, void *target)
{
    auto *sink = static_cast<Sink *>(target);
    const qint64 length = qint64(size * count);
    if (length > sink->room) {
        sink->overflowed = true;
        return 0;   // libcurl ends the transfer with a write error
    }
    sink->room -= length;
    // Returning fewer bytes than handed over, or 0 on a device error, makes libcurl stop the
    // transfer with a write error.
    const qint64 written = sink->device->write(buffer, length);
    return written < 0 ? 0 : size_t(written);
}

FileTransfer::Result failure(const QString &error)
{
    return FileTransfer::Result{false, error};
}

}

FileTransfer::FileTransfer(QUrl folder, Timeouts timeouts)
    : m_folder(std::move(folder))
    , m_timeouts(timeouts)
{
    QString path = m_folder.path();
    if (!path.endsWith(QLatin1Char('/')))
        m_folder.setPath(path + QLatin1Char('/'));
}

// Any "..", even inside a name such as "a..b", is refused together with both slash kinds and
// control characters, so the name can only denote an entry of the folder itself.
bool FileTransfer::isSafeRemoteName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool FileTransfer::isSupportedScheme(const QString &scheme)
{
    return scheme == QLatin1String("ftp") || scheme == QLatin1String("ftps")
           || scheme == QLatin1String("https");
}

// Runs before any local file is opened, so a bad folder or name never creates or truncates a local
// file.
FileTransfer::Result FileTransfer::check(const QString &remoteName) const
{
    if (!m_folder.isValid() || m_folder.host().isEmpty())
        return failure(QStringLiteral("no remote folder"));
    if (!isSupportedScheme(m_folder.scheme()))
        return failure(QStringLiteral("unsupported protocol: ") + m_folder.scheme());
    if (!isSafeRemoteName(remoteName))
        return failure(QStringLiteral("remote name refused: ") + remoteName);
    return {true, {}};
}

// Percent-encoding the name turns characters such as '#', '?' or spaces into part of the path
// instead of a fragment or query.
QByteArray FileTransfer::urlOf(const QString &remoteName) const
{
    // The account goes to libcurl separately, so the address it reports in
    // errors never carries the password.
    return m_folder.toEncoded(QUrl::RemoveUserInfo) + QUrl::toPercentEncoding(remoteName);
}

namespace {

// One transfer with the options both directions share; `direction` adds the
// data callbacks.
FileTransfer::Result transfer(const QUrl &folder, const QByteArray &url,
                              const FileTransfer::Timeouts &timeouts,
                              const std::function<void(CURL *)> &direction)
{
    // Each transfer gets a fresh easy handle, so no option from an earlier upload or download
    // carries over.
    initialiseCurlOnce();
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return failure(QStringLiteral("libcurl could not start"));
    // libcurl writes its detail message here during curl_easy_perform; the buffer stays in scope
    // until after the message is read below.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Only the folder's own scheme may be used, so an https folder cannot be turned into a plain
    // ftp transfer.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, folder.scheme().toLatin1().constData());
    // Redirects, which only download enables, may only lead to https addresses.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    // Without this, libcurl's timeouts may use signals, which are unsafe when transfers run
    // outside the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(timeouts.connectSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(timeouts.totalSeconds));
    if (timeouts.stallSeconds > 0) {
        // A speed below 1 byte per second for stallSeconds counts as stalled, so any data at all
        // keeps the transfer alive.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(timeouts.stallSeconds));
    }
    // Uploads into a subfolder that does not exist yet create it instead of failing.
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    // An HTTP status of 400 or more becomes an error instead of saving the server's error page as
    // the download.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Plain FTP still switches to TLS when the server offers it.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!folder.userName().isEmpty()) {
        // libcurl copies string options, so the temporary UTF-8 byte arrays may end right after
        // each call.
        curl_easy_setopt(c, CURLOPT_USERNAME, folder.userName().toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, folder.password().toUtf8().constData());
    } else {
        // Without an account in the address, libcurl reads credentials from the netrc file when
        // one matches the host and otherwise goes on without them.
        curl_easy_setopt(c, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    }
    direction(c);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK)
        return {true, {}};
    // The text combines libcurl's generic message with its detail, such as a server reply; the
    // address in it comes from urlOf, which leaves out the account.
    QString error = QString::fromUtf8(curl_easy_strerror(code));
    if (errorBuffer[0] != '\0')
        error += QStringLiteral(": ") + QString::fromUtf8(errorBuffer).trimmed();
    return failure(error);
}

}

FileTransfer::Result FileTransfer::upload(const QString &localFile, const QString &remoteName) const
{
    // A refused folder or name returns before the local file is even opened.
    if (Result checked = check(remoteName); !checked)
        return checked;
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read ") + localFile);
    return transfer(m_folder, urlOf(remoteName), m_timeouts, [&file](CURL *curl) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFromDevice);
        curl_easy_setopt(curl, CURLOPT_READDATA, static_cast<QIODevice *>(&file));
        // The announced size lets servers that need the length up front accept the upload.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    });
}

FileTransfer::Result FileTransfer::download(const QString &remoteName, const QString &localFile,
                                            qint64 maxBytes) const
{
    if (Result checked = check(remoteName); !checked)
        return checked;
    // QSaveFile writes to a temporary file; when the function returns without commit, it is
    // discarded and the existing localFile stays untouched.
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("cannot write ") + localFile);
    Sink sink{&file, maxBytes < 0 ? std::numeric_limits<qint64>::max() : maxBytes};
    const Result result = transfer(m_folder, urlOf(remoteName), m_timeouts, [&sink](CURL *curl) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        // At most five redirects, all restricted to https by transfer.
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToSink);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    });
    // Checked before the result, because an overflow also makes the transfer fail with libcurl's
    // generic write error, and this message says why.
    if (sink.overflowed)
        return failure(QStringLiteral("longer than expected: ") + remoteName);
    // Only a successful transfer is committed; a failed commit is reported as a write failure.
    if (result && !file.commit())
        return failure(QStringLiteral("cannot write ") + localFile);
    return result;
}
