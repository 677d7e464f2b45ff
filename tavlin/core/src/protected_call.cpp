// SPDX-License-Identifier: Apache-2.0
#include "tavlin/protected_call.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tavlin/child_process.h"

namespace tavlin {
namespace {

// What the child sends back, followed by the text bytes and the message bytes.
struct AnswerHeader {
    // The header crosses the pipe as raw bytes. That works because a forked child runs the same
    // program image, so both ends agree on its layout and padding.
    int result;
    int corners[contract::kCornerCount];
    int hasMessage;
    int textLength;
    int messageLength;
    // Tells ParseAnswer whether info may be used. The info bytes are sent either way, so the
    // header keeps one fixed size.
    int hasInfo;
    SYMBOL_INFO info;
};

constexpr int kChildFailed = 70; // exit status of a child whose call threw

// A pipe may accept only part of the data, so the loop advances by what was written and tries
// again. An interrupted write is repeated. A result of zero counts as failure, since otherwise the
// loop could spin without progress. Size zero succeeds without writing.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads until end of file, at most limit bytes (a longer answer is not ours).
bool ReadAnswer(int fd, std::vector<char>& answer, std::size_t limit) {
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // Checked before the append, so the buffer does not grow beyond limit whatever the child
        // sends.
        if (answer.size() + static_cast<std::size_t>(got) > limit)
            return false;
        answer.insert(answer.end(), chunk, chunk + got);
    }
}

// The text's length: up to its first NUL, or the module's TextLength when that lies inside
// the buffer and goes further (a text with NUL bytes).
int AnswerTextLength(const AnswerHeader& header, const std::vector<char>& text) {
    // strlen needs a NUL inside the buffer; RunChild puts one in the last byte before it calls
    // this. For the bytes "AB", NUL, "CD" with TextLength 5, upToNul is 2 and the result is 5.
    // With TextLength 1 the result would stay 2.
    const int upToNul = static_cast<int>(std::strlen(text.data()));
    if (header.hasInfo == 0 || header.info.TextLength <= upToNul)
        return upToNul;
    return header.info.TextLength;
}

// Runs in the forked child and leaves only through _exit, which skips exit handlers and does not
// flush the stdio buffers copied from the parent; a normal exit could write that output twice. The
// module's buffers live here, so damage it does to memory stays out of the parent.
[[noreturn]] void RunChild(int fd, const ReadingCallWithInfo& call, bool withInfo, int textSize,
                           ErrorsInfoFn errorsInfo, int language) {
    AnswerHeader header{};
    std::vector<char> text(static_cast<std::size_t>(textSize), '\0');
    std::vector<char> message(contract::kMessageSize, '\0');
    // Set before the call so that the structure's size is there for the module to see, and checked
    // again afterwards as a sign that the structure still has the expected form.
    header.info.Size = sizeof(SYMBOL_INFO);
    try {
        header.result = call(header.corners, text.data(), withInfo ? &header.info : nullptr);
        // The message is fetched in this same process, because whatever state the failed call left
        // in the module is gone once the child exits.
        if (header.result != contract::kSuccess && errorsInfo != nullptr) {
            errorsInfo(header.result, language, message.data());
            header.hasMessage = 1;
        }
    } catch (...) {
        _exit(kChildFailed);
    }
    // Both buffers get a closing NUL after the module has written to them and before strlen runs.
    // A module that fills a buffer to the end thereby loses its last byte.
    text.back() = '\0';
    message.back() = '\0';
    // The info counts only after a successful call that asked for it, with Size unchanged and
    // TextLength within 0 to textSize - 1. AnswerTextLength relies on this range, so hasInfo must
    // be settled before it is called.
    header.hasInfo = withInfo && header.result == contract::kSuccess &&
                     header.info.Size == static_cast<int32_t>(sizeof(SYMBOL_INFO)) &&
                     header.info.TextLength >= 0 && header.info.TextLength < textSize;
    header.info.Symbology[sizeof header.info.Symbology - 1] = '\0';
    // A failed call sends no text, even if the module left some in the buffer.
    header.textLength = header.result == contract::kSuccess ? AnswerTextLength(header, text) : 0;
    header.messageLength = static_cast<int>(std::strlen(message.data()));
    const bool sent = WriteAll(fd, reinterpret_cast<const char*>(&header), sizeof header) &&
                      WriteAll(fd, text.data(), static_cast<std::size_t>(header.textLength)) &&
                      WriteAll(fd, message.data(), static_cast<std::size_t>(header.messageLength));
    // The exit status reports the sending too: a partly written answer ends as kChildFailed and
    // the parent discards it.
    _exit(sent ? 0 : kChildFailed);
}

// Reaps the child, repeating the wait when a signal interrupts it. Only an exit with status 0
// counts; death by a signal, such as a segmentation fault, gives false.
bool ChildEndedNormally(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes the answer apart; false when it is short, too long or inconsistent.
bool ParseAnswer(const std::vector<char>& answer, int textSize, ModuleCallResult& out) {
    AnswerHeader header{};
    if (answer.size() < sizeof header)
        return false;
    // Copied out, so that the fields are not read through a cast pointer into a char buffer.
    std::memcpy(&header, answer.data(), sizeof header);
    // The lengths are checked for sign and range before they are converted to size_t and added.
    // The total must match exactly: with a text of 5 and a message of 0, the answer is the header
    // plus 5 bytes. The upper bounds are exclusive because RunChild reserves the last byte of both
    // buffers for a NUL.
    if (header.textLength < 0 || header.textLength >= textSize || header.messageLength < 0 ||
        header.messageLength >= contract::kMessageSize ||
        answer.size() != sizeof header + static_cast<std::size_t>(header.textLength) +
                             static_cast<std::size_t>(header.messageLength))
        return false;
    const char* text = answer.data() + sizeof header;
    out.Result = header.result;
    std::memcpy(out.Corners.data(), header.corners, sizeof header.corners);
    // Assigned by length, so NUL bytes inside the text survive.
    out.Text.assign(text, static_cast<std::size_t>(header.textLength));
    out.HasMessage = header.hasMessage != 0;
    out.Message.assign(text + header.textLength, static_cast<std::size_t>(header.messageLength));
    if (header.hasInfo != 0)
        out.Info = header.info;
    return true;
}

// The common result for a call that could not be started, did not end normally or gave an unusable
// answer. Callers recognise it by kEscapedError.
ModuleCallResult Escaped() {
    ModuleCallResult escaped;
    escaped.Result = contract::kEscapedError;
    return escaped;
}

ModuleCallResult RunProtectedCall(const ReadingCallWithInfo& call, bool withInfo, int textSize,
                                  ErrorsInfoFn errorsInfo, int language) {
    if (!call || textSize <= 0)
        return Escaped();
    int fds[2];
    if (pipe(fds) != 0)
        return Escaped();
    // Taken before the fork, so the child receives the id of the process that forked it even if
    // that process has ended meanwhile.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return Escaped();
    }
    if (child == 0) {
        PrepareWorkerProcess(parent);
        close(fds[0]);
        // Does not return, so the child cannot run on into the parent's half below.
        RunChild(fds[1], call, withInfo, textSize, errorsInfo, language);
    }
    // The parent's copy of the write end must go first. While it stays open, read sees no end of
    // file and ReadAnswer would wait forever.
    close(fds[1]);
    std::vector<char> answer;
    // Room for the largest consistent answer: text and message are at most one byte shorter than
    // their buffers.
    const std::size_t limit =
        sizeof(AnswerHeader) + static_cast<std::size_t>(textSize) + contract::kMessageSize;
    // Read before waiting: a child whose answer exceeds the pipe's capacity blocks in write until
    // someone reads, so waiting first could hang both. Closing the read end before the wait
    // likewise releases a child still writing an answer that was refused as too long.
    const bool complete = ReadAnswer(fds[0], answer, limit);
    close(fds[0]);
    const bool normalEnd = ChildEndedNormally(child);
    ModuleCallResult result;
    // A complete answer is not enough. If the child then ended badly, the result is still
    // Escaped().
    if (!complete || !normalEnd || !ParseAnswer(answer, textSize, result))
        return Escaped();
    return result;
}

} // namespace

ModuleCallResult RunProtected(const ReadingCall& call, int textSize, ErrorsInfoFn errorsInfo,
                              int language) {
    if (!call)
        return Escaped();
    // Adapts the call to the common signature by dropping the info pointer, which is null here
    // because withInfo is false. Capturing call by reference works since RunProtectedCall finishes
    // before this function returns.
    const ReadingCallWithInfo withoutInfo = [&](int* corners, char* text, SYMBOL_INFO*) {
        return call(corners, text);
    };
    return RunProtectedCall(withoutInfo, false, textSize, errorsInfo, language);
}

ModuleCallResult RunProtectedWithInfo(const ReadingCallWithInfo& call, int textSize,
                                      ErrorsInfoFn errorsInfo, int language) {
    return RunProtectedCall(call, true, textSize, errorsInfo, language);
}

// The same pipe and fork scheme for work that yields a string. An empty string is a valid answer,
// distinct from nullopt, which stands for a failed start, an exception, an answer over limit or an
// abnormal end.
std::optional<std::string> RunInChild(const std::function<std::string()>& work, std::size_t limit) {
    int fds[2];
    if (!work || pipe(fds) != 0)
        return std::nullopt;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        PrepareWorkerProcess(parent);
        close(fds[0]);
        bool sent = false;
        try {
            const std::string answer = work();
            sent = answer.size() <= limit && WriteAll(fds[1], answer.data(), answer.size());
        } catch (...) {
        }
        _exit(sent ? 0 : kChildFailed);
    }
    close(fds[1]);
    std::vector<char> answer;
    const bool complete = ReadAnswer(fds[0], answer, limit);
    close(fds[0]);
    // The wait stands first in the condition so that the child is reaped even when reading failed;
    // the other order would skip it and leave a zombie.
    if (!ChildEndedNormally(child) || !complete)
        return std::nullopt;
    return std::string(answer.begin(), answer.end());
}

ModuleCallResult ProtectedRecognizeEx(RecognizeExFn recognizeEx, ErrorsInfoFn errorsInfo,
                                      lisomat::IMG picture, int left, int top, int right,
                                      int bottom, int language) {
    // Without a function there is nothing to run: no child is forked and a default-constructed
    // result is returned, not Escaped().
    if (recognizeEx == nullptr)
        return {};
    const ReadingCallWithInfo call = [&](int* corners, char* text, SYMBOL_INFO* info) {
        return recognizeEx(picture, left, top, right, bottom, corners, text, info);
    };
    return RunProtectedWithInfo(call, contract::kRecognizeTextSize, errorsInfo, language);
}

ModuleCallResult ProtectedRecognize(RecognizeFn recognize, ErrorsInfoFn errorsInfo,
                                    lisomat::IMG picture, int left, int top, int right, int bottom,
                                    int language) {
    if (recognize == nullptr)
        return {};
    const ReadingCall call = [&](int* corners, char* text) {
        return recognize(picture, left, top, right, bottom, corners, text);
    };
    return RunProtected(call, contract::kRecognizeTextSize, errorsInfo, language);
}

ModuleCallResult ProtectedDecode(DecodeFn decode, ErrorsInfoFn errorsInfo, lisomat::IMG picture,
                                 int language) {
    if (decode == nullptr)
        return {};
    // Decoding has no corners to give, so the header's zeroed corners come back unchanged.
    const ReadingCall call = [&](int*, char* text) { return decode(picture, text); };
    return RunProtected(call, contract::kDecodeTextSize, errorsInfo, language);
}

} // namespace tavlin
