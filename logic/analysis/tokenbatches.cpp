/*
 * Splits a script's lines into batches and turns each into tokens, on worker threads that run
 * ahead of the scanner or on the scanner's own thread. The batches' mutex guards the states and
 * the window, while a batch's contents belong to whoever moved it from waiting to reading. The
 * scanner takes batches in ascending order and waits only for one that a worker has begun. The
 * threads outlive a single set of batches: each set starts a round, and its destructor ends it.
 */
#include "logic/analysis/tokenbatches.h"

#include "logic/analysis/tokenreader.h"

#include <algorithm>

namespace {

// How many batches the workers may read ahead of the scanner, for each of
// them: enough that the scanner seldom waits, few enough that the tokens of a
// large document are never all held at once.
constexpr size_t kAheadPerWorker = 4;

} // namespace

unsigned TokenReaders::defaultCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // The core count may be reported as 0 when unknown, which gives no workers, as one core does;
    // 2 cores give 1 worker and 8 give 2.
    return cores > 1 ? std::min(cores - 1, 2u) : 0u;
}

TokenReaders::TokenReaders(unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        m_threads.emplace_back([this] { run(); });
}

TokenReaders::~TokenReaders() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void TokenReaders::start(TokenBatches& batches) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_batches = &batches;
        // The new round number is what wakes each worker exactly once for these batches; the busy
        // count is set under the same lock, before a worker can lower it.
        ++m_round;
        m_busy = count();
    }
    m_changed.notify_all();
}

void TokenReaders::finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Every worker must have left work() before the batches may be destroyed, even one that found
    // nothing to read.
    m_changed.wait(lock, [&] { return m_busy == 0; });
    m_batches = nullptr;
}

void TokenReaders::run() {
    uint64_t seen = 0;
    for (;;) {
        TokenBatches* batches = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_quit || m_round != seen; });
            if (m_quit)
                return;
            seen = m_round;
            batches = m_batches;
        }
        batches->work();
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            --m_busy;
        }
        m_changed.notify_all();
    }
}

TokenBatches::TokenBatches(const std::vector<std::string_view>& lines, TokenReaders* readers,
                           size_t linesPerBatch)
    : m_lines(lines) {
    linesPerBatch = std::max<size_t>(linesPerBatch, 1);
    for (size_t first = 0; first < lines.size(); first += linesPerBatch) {
        Batch batch;
        batch.firstLine = first;
        batch.lineCount = std::min(linesPerBatch, lines.size() - first);
        m_batches.push_back(std::move(batch));
    }
    m_states.assign(m_batches.size(), State::waiting);
    // A single batch is read here at once.
    if (readers && readers->count() > 0 && m_batches.size() >= 2) {
        m_ahead = kAheadPerWorker * readers->count();
        m_readers = readers;
        // Comes last, since workers may read the batches, states and window at once.
        readers->start(*this);
    }
}

TokenBatches::~TokenBatches() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that a worker about to sleep can't miss it; one in the middle of a
        // batch still completes it.
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_readers)
        m_readers->finish();
}

void TokenBatches::work() {
    std::string scratch;
    for (;;) {
        size_t i = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] {
                // With 2 workers the window is 8: batches 0 to 7 may begin before the first take,
                // and batch 8 once take(0) has set m_taken to 1.
                return m_stop || m_next >= m_batches.size() || m_next < m_taken + m_ahead;
            });
            if (m_stop || m_next >= m_batches.size())
                return;
            i = m_next++;
            if (m_states[i] != State::waiting)
                continue; // the scanner read it itself
            m_states[i] = State::reading;
        }
        read(m_batches[i], scratch);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_states[i] = State::done;
        }
        m_changed.notify_all();
    }
}

const TokenBatches::Batch& TokenBatches::take(size_t i) {
    // Frees the previous batch's memory, so the reference from the last take, and its tokens, must
    // no longer be used.
    if (i > 0)
        m_batches[i - 1] = Batch(); // done and taken: no worker touches it again
    bool mine = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_taken = i + 1;
        // Claiming an unstarted batch here spares the scanner a wait for a worker to reach it.
        // Without readers every batch goes this way.
        if (m_states[i] == State::waiting) {
            m_states[i] = State::reading;
            mine = true;
        } else {
            m_changed.wait(lock, [&] { return m_states[i] == State::done; });
        }
    }
    // The window moved on: a worker may begin the next batches.
    m_changed.notify_all();
    if (mine) {
        std::string scratch;
        read(m_batches[i], scratch);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_states[i] = State::done;
    }
    return m_batches[i];
}

void TokenBatches::read(Batch& batch, std::string& scratch) const {
    size_t bytes = 0;
    for (size_t k = 0; k < batch.lineCount; ++k)
        bytes += m_lines[batch.firstLine + k].size();
    // Tokens view into this buffer, so it must not move while they are added; the room for all the
    // lines' bytes is reserved up front.
    batch.normalised.reserve(bytes);
    batch.tokens.reserve(bytes / 4 + 1);
    batch.lineEnds.reserve(batch.lineCount);
    const char* const storage = batch.normalised.data();
    for (size_t k = 0; k < batch.lineCount; ++k) {
        const std::string_view line = tokenreader::commentCut(m_lines[batch.firstLine + k]);
        tokenreader::walkScriptTokens(line, scratch, [&](std::string_view token) {
            // A token the walk normalised stands at the start of the scratch
            // space; it is kept in `normalised`.
            if (token.data() == scratch.data()) {
                const size_t at = batch.normalised.size();
                batch.normalised.append(token);
                token = std::string_view(storage + at, token.size());
            }
            batch.tokens.push_back(token);
        });
        // Running totals, not counts per line: lines with 3, 0 and 2 tokens give 3, 3, 5.
        batch.lineEnds.push_back(uint32_t(batch.tokens.size()));
    }
}
