#include "batch_reading.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tavlin::cli {
namespace {

// Outcomes arriving in any order, collected and taken out in list order.
class OrderedOutcomes {
  public:
    explicit OrderedOutcomes(std::size_t count) : slots_(count) {}

    void Put(std::size_t index, FileOutcome outcome) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            slots_[index] = std::move(outcome);
        }
        ready_.notify_all();
    }

    FileOutcome Take(std::size_t index) {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return slots_[index].has_value(); });
        FileOutcome outcome = std::move(*slots_[index]);
        slots_[index].reset();
        return outcome;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::optional<FileOutcome>> slots_;
};

} // namespace

void ReadFiles(const std::vector<std::string>& files,
               const std::vector<std::unique_ptr<FileReader>>& readers, const OutcomeSink& sink) {
    if (readers.empty())
        return;
    if (readers.size() == 1 || files.size() <= 1) {
        for (std::size_t i = 0; i < files.size(); ++i)
            sink(i, readers.front()->Read(files[i]));
        return;
    }
    OrderedOutcomes outcomes(files.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> workers;
    for (const auto& reader : readers) {
        workers.emplace_back([&, r = reader.get()] {
            for (std::size_t i = next++; i < files.size(); i = next++)
                outcomes.Put(i, r->Read(files[i]));
        });
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        sink(i, outcomes.Take(i));
}

} // namespace tavlin::cli
