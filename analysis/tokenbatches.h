// The tokens of a script's lines as the declaration scanner reads them, in
// batches of lines that worker threads read ahead while the scanner works on
// the earlier ones. Reading the tokens is a third of a scan and needs nothing
// from the scan, so on a machine with a second core it costs the scan next to
// no time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

    // Worker threads for `lines`, as many as the machine has cores to spare
    // and at most `maxWorkers`, or none for too few lines. The lines must
    // stay as they are while the batches are read.
    TokenBatches(const std::vector<std::string_view>& lines, unsigned maxWorkers,
                 size_t linesPerBatch);
    ~TokenBatches();
    TokenBatches(const TokenBatches&) = delete;
    TokenBatches& operator=(const TokenBatches&) = delete;

    size_t count() const { return m_batches.size(); }
    unsigned workers() const { return unsigned(m_workers.size()); }
    // Batch `i`, read here when no worker has begun it; taken in order from
    // 0, each once. Taking one frees the one before.
    const Batch& take(size_t i);

    // The workers a scan uses when the caller does not say.
    static unsigned defaultWorkers();

private:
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
    std::vector<std::thread> m_workers;
};
