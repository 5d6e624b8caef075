// Builds the 36 model texts by construction, calibrated with LstmModel, and
// the report that measures them. The same bytes wherever the processor's
// reciprocal-square-root estimate is the same (see README.md).
//
//   vellumor_model_builder --models DIR --report DIR --doc DIR [--jobs N]

#include "ModelText.h"
#include "Report.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace vellumor::sound;

namespace
{

std::map<std::string, std::string> parseArguments (int argc, char** argv)
{
    // --jobs is preset to empty, so main can tell that it was not given; the three directory
    // options have no default, so their absence throws.
    std::map<std::string, std::string> options { { "--jobs", "" } };
    // Reads arguments as flag/value pairs, so an odd trailing argument is ignored, unknown flags
    // are accepted, and a repeated flag keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    for (const char* required : { "--models", "--report", "--doc" })
        if (options.count (required) == 0)
            throw std::invalid_argument (std::string ("missing ") + required + " DIR");
    return options;
}

void writeFile (const std::string& path, const std::string& text)
{
    // Binary mode writes the text's bytes unchanged, with no newline translation on any platform.
    std::ofstream file (path, std::ios::binary);
    file << text;
    // One check of the stream state after writing catches both a failed open and a failed write.
    if (! file)
        throw std::runtime_error ("could not write " + path);
}

// Calibrates, writes and measures every model, jobs at a time.
std::vector<ModelRecord> buildAll (const std::string& modelDirectory, unsigned jobs)
{
    // Preallocated so each worker writes only its own slot, chosen by index, without locking.
    std::vector<ModelRecord> records (settingCount);
    std::atomic<int> next { 0 };
    std::exception_ptr failure;
    std::atomic<bool> failed { false };

    auto worker = [&] {
        try
        {
            // The atomic post-increment gives each index to exactly one thread; every worker stops
            // taking new indices once any worker has failed.
            for (int i = next++; i < settingCount && ! failed; i = next++)
            {
                // Text numbers start at 1, while slots start at 0.
                const auto setting = Setting::fromTextNumber (i + 1);
                const auto reference = calibrateReference (setting);
                const auto network = calibrateNetwork (setting, reference);
                writeFile (modelDirectory + "/" + setting.fileName(), network.text);
                records[std::size_t (i)] = evaluateModel (setting, reference, network);
                // Lines from different threads appear in completion order, not in model order.
                std::printf ("%s: fit %.3f dB\n", setting.fileName().c_str(), network.quality.largestErrorDb);
            }
        }
        catch (...)
        {
            // exchange lets only the first failing thread store its exception, and failure is read
            // only after every thread has joined.
            if (! failed.exchange (true))
                failure = std::current_exception();
        }
    };

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t)
        threads.emplace_back (worker);
    for (auto& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception (failure);
    return records;
}

} // namespace

int main (int argc, char** argv)
{
    try
    {
        auto options = parseArguments (argc, argv);
        // hardware_concurrency may return 0, and the clamp turns that into 1 thread; an unparsable
        // --jobs makes stoul throw, which the catch below reports.
        const unsigned jobs = options["--jobs"].empty() ? std::clamp (std::thread::hardware_concurrency(), 1u, 6u)
                                                         : unsigned (std::stoul (options["--jobs"]));
        const auto records = buildAll (options["--models"], jobs);
        // The report and plots run only after buildAll has filled every record.
        writeReport (records, options["--report"]);
        writeReferencePlots (records, options["--doc"]);
        return EXIT_SUCCESS;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "vellumor_model_builder: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
