// The tokens of a script's lines as the declaration scanner reads them, in
// batches of lines that worker threads read ahead while the scanner works on
// the earlier ones. Reading the tokens is a third of a scan and needs nothing
// from the scan, so on a machine with a second core much of it is taken off
// the scan; handing the tokens over costs some of that back.
//
// The readers are threads of their own, kept for a whole scan and held to a
// window of batches. A QThreadPool with one future for each batch did the
// same work, but measured (bench/analysis_bench) no faster than a scan that
// reads its own tokens, where these readers take a tenth or more off it and
// keep the scan and F2 within three times reading and splitting the files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class TokenBatches;

// Worker threads for token batches, started once for a whole scan with its
// include files: starting threads for every file of a few thousand lines
// cost more than reading it ahead saved.
class TokenReaders {
public:
    explicit TokenReaders(unsigned count);
    ~TokenReaders();
    TokenReaders(const TokenReaders&) = delete;
    TokenReaders& operator=(const TokenReaders&) = delete;
    unsigned count() const { return unsigned(m_threads.size()); }

    // The readers a scan uses when the caller does not say: one or two
    // where the machine has cores to spare, else none.
    static unsigned defaultCount();

private:
    friend class TokenBatches;
    // Every thread works on `batches` until it has nothing left to read.
    void start(TokenBatches& batches);
    // Waits until every thread is done with the batches last started.
    void finish();
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    TokenBatches* m_batches = nullptr;
    uint64_t m_round = 0; // counts the batches started
    unsigned m_busy = 0;  // threads still at them
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};

class TokenBatches {
public:
    struct Batch {
        size_t firstLine = 0;
        size_t lineCount = 0;
        // The tokens of the lines one after another: views of the lines, of
        // `normalised`, or of the words that stand for parentheses.
        std::vector<std::string_view> tokens;
        // Where the tokens of each line end in `tokens`.
        std::vector<uint32_t> lineEnds;
        // The tokens that normalising changed; never grows past its reserve,
        // so the views of it stay true.
        std::string normalised;
    };

    // The batches of `lines`, read ahead by `readers` (none: each is read
    // when taken) unless there are too few. The lines must stay as they are
    // while the batches are read.
    TokenBatches(const std::vector<std::string_view>& lines, TokenReaders* readers,
                 size_t linesPerBatch);
    ~TokenBatches();
    TokenBatches(const TokenBatches&) = delete;
    TokenBatches& operator=(const TokenBatches&) = delete;

    size_t count() const { return m_batches.size(); }
    // Batch `i`, read here when no worker has begun it; taken in order from
    // 0, each once. Taking one frees the one before.
    const Batch& take(size_t i);

private:
    friend class TokenReaders;
    enum class State { waiting, reading, done };

    void read(Batch& batch, std::string& scratch) const;
    void work();

    const std::vector<std::string_view>& m_lines;
    std::vector<Batch> m_batches;
    std::vector<State> m_states;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_next = 0;  // the next batch a worker looks at
    size_t m_taken = 0; // batches taken so far
    size_t m_ahead = 0; // how far past them the workers may read
    bool m_stop = false;
    TokenReaders* m_readers = nullptr; // while they read these batches
};
