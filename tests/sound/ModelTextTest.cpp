#include "CommittedModelTexts.h"
#include "sound/Evaluation.h"
#include "sound/ModelCalibration.h"
#include "sound/ModelText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <regex>

using namespace vellumor;
using namespace vellumor::sound;
using vellumor::testing::readModelText;

TEST (ModelTextNumbers, ReadBackAsTheIdenticalFloat)
{
    const float values[] = { 0.0f, -0.0f, 1.0f, -20.0f, 0.1f, 2.0e6f, -8.125411e-05f, 3.4028235e38f,
                             std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(), 12345.678f };
    for (float v : values)
    {
        const auto text = formatNumber (v);
        EXPECT_EQ (static_cast<float> (std::strtod (text.c_str(), nullptr)), v) << text;
        EXPECT_NE (text.find_first_of (".e"), std::string::npos) << text; // never an integer token
    }
    EXPECT_EQ (formatNumber (0.1f), "0.10000000149011612");
    EXPECT_EQ (formatNumber (-20.0f), "-20.0");
}

TEST (ModelTextFormat, WritesTheKeysInOrderOnOneLine)
{
    const auto text = writeModelText (buildCompressorNetwork (Ballistics {}, nullptr));
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    const char* const modelData = "\"model_data\": {\"model\": \"SimpleRNN\", \"input_size\": 1, \"skip\": 1, "
                                  "\"output_size\": 1, \"unit_type\": \"LSTM\", \"num_layers\": 1, \"hidden_size\": 40, "
                                  "\"bias_fl\": true}";
    const char* const keys[] = { modelData, "\"state_dict\": {", "\"rec.weight_ih_l0\": [[", "\"rec.weight_hh_l0\": [[",
                                 "\"rec.bias_ih_l0\": [", "\"rec.bias_hh_l0\": [", "\"lin.weight\": [[", "\"lin.bias\": [" };
    std::size_t position = 0;
    for (const char* key : keys)
    {
        const auto found = text.find (key, position);
        ASSERT_NE (found, std::string::npos) << key;
        position = found;
    }
}

namespace
{

// A number token of a model text: every number follows "[" or " ".
const std::regex numberToken (R"(([\[ ])(-?[0-9][0-9.eE+-]*))");

std::vector<std::string> numberTokens (const std::string& text)
{
    std::vector<std::string> tokens;
    for (auto it = std::sregex_iterator (text.begin(), text.end(), numberToken); it != std::sregex_iterator(); ++it)
        tokens.push_back ((*it)[2].str());
    return tokens;
}

// The text around the numbers.
std::string withoutNumbers (const std::string& text) { return std::regex_replace (text, numberToken, "$1#"); }

} // namespace

class CommittedText : public ::testing::TestWithParam<int>
{
};

TEST_P (CommittedText, HasTheFormatAndLoads)
{
    const auto text = readModelText (GetParam());
    ASSERT_FALSE (text.empty()) << vellumor::testing::modelTextPath (GetParam());
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find (",\""), std::string::npos); // separators are ", " and ": "
    EXPECT_EQ (text.find ("\":\""), std::string::npos);

    const auto document = nlohmann::json::parse (text);
    EXPECT_EQ (document.at ("model_data").at ("input_size").get<int>(), 1);
    const auto& weights = document.at ("state_dict");
    const auto biasHh = weights.at ("rec.bias_hh_l0").get<std::vector<float>>();
    EXPECT_EQ (biasHh, std::vector<float> (160, 0.0f));

    // Every number token is a float written in full.
    const auto numbers = numberTokens (text.substr (text.find ("\"state_dict\"")));
    for (const auto& token : numbers)
    {
        const double value = std::strtod (token.c_str(), nullptr);
        ASSERT_EQ (static_cast<double> (static_cast<float> (value)), value) << token;
        ASSERT_NE (token.find_first_of (".e"), std::string::npos) << token;
    }
    EXPECT_EQ (numbers.size(), 6921u);

    auto model = loadModel (text);
    EXPECT_EQ (model->getInputSize(), 1);
}

INSTANTIATE_TEST_SUITE_P (AllSettings, CommittedText, ::testing::Range (1, settingCount + 1));

namespace
{

// Which of a text's numbers the calibration sets: those that change when the
// same construction is given other time constants and another gain curve.
std::vector<bool> calibratedNumbers (const NetworkDesign& design)
{
    auto ballistics = design.ballistics;
    ballistics.attackSeconds *= 2.0;
    ballistics.releaseSeconds *= 2.0;
    auto curve = design.curve;
    curve.constantWeight += 0.5;
    for (auto& centre : curve.centres)
        centre *= 2.0;
    for (auto& weight : curve.weights)
        weight += 0.5;

    const auto numbers = numberTokens (design.text);
    const auto otherNumbers = numberTokens (writeModelText (buildCompressorNetwork (ballistics, &curve)));
    std::vector<bool> calibrated;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        calibrated.push_back (numbers[i] != otherNumbers.at (i));
    return calibrated;
}

// The builder's largest gain-curve fit error over all models, as it reports it.
constexpr double statedFitErrorDb = 0.012;

// What this processor's reciprocal-square-root estimate gives for 1, as bits:
// it tells the machine kinds apart.
std::string estimateOfOne()
{
    const float estimate = _mm_cvtss_f32 (_mm_rsqrt_ps (_mm_set1_ps (1.0f)));
    std::uint32_t bits;
    std::memcpy (&bits, &estimate, sizeof (bits));
    char text[16];
    std::snprintf (text, sizeof (text), "0x%08x", bits);
    return text;
}

void note (const std::string& key, const std::string& value)
{
    ::testing::Test::RecordProperty (key, value);
    std::printf ("%s: %s\n", key.c_str(), value.c_str());
}

} // namespace

// The calibration measures the network, whose fast sigmoid and tanh start
// from the processor's reciprocal-square-root estimate, and its bits differ
// between processor families. Where the estimate is the one the committed
// texts were built with, the builder reproduces them byte for byte. Elsewhere
// (an Intel Xeon, for one) only the calibrated numbers may differ, and the
// rebuild must measure like the committed text within the builder's own
// tolerances.
TEST (CommittedTextRebuild, MatchesTheBuilder)
{
    const auto setting = Setting::fromTextNumber (22);
    const auto network = calibrateNetwork (setting, calibrateReference (setting));
    const auto committed = readModelText (22);
    ASSERT_FALSE (committed.empty());
    note ("estimate_of_1", estimateOfOne());
    if (network.text == committed)
    {
        note ("rebuild", "byte for byte");
        return;
    }
    note ("rebuild", "not byte for byte, as where the processor's reciprocal-square-root estimate is not the one the "
                     "texts were built with (the calibration measures the network); checking instead that only the "
                     "calibrated numbers differ and that the two texts measure alike");

    EXPECT_TRUE (withoutNumbers (network.text) == withoutNumbers (committed)) << "the text around the numbers differs";
    const auto rebuiltNumbers = numberTokens (network.text), committedNumbers = numberTokens (committed);
    const auto calibrated = calibratedNumbers (network);
    ASSERT_EQ (rebuiltNumbers.size(), committedNumbers.size());
    for (std::size_t i = 0; i < rebuiltNumbers.size(); ++i)
    {
        if (! calibrated[i])
        {
            EXPECT_EQ (rebuiltNumbers[i], committedNumbers[i]) << "number " << i << " is not calibrated";
        }
    }

    auto rebuiltModel = loadModel (network.text), committedModel = loadModel (committed);
    const auto rebuiltRun = modelRunner (*rebuiltModel), committedRun = modelRunner (*committedModel);
    // Both gain curves are fitted to the same static curve.
    EXPECT_LE (network.quality.largestErrorDb, statedFitErrorDb);
    EXPECT_LE (compareStaticCurves (rebuiltRun, committedRun, 1000.0).largestDifferenceDb, statedFitErrorDb);
    // Both calibrations met the same targets within their tolerance.
    const auto rebuiltStep = measureStepResponse (rebuiltRun, standardHoldSeconds);
    const auto committedStep = measureStepResponse (committedRun, standardHoldSeconds);
    EXPECT_NEAR (rebuiltStep.attackSeconds / committedStep.attackSeconds, 1.0, 2.0 * timingTolerance);
    EXPECT_NEAR (rebuiltStep.releaseSeconds / committedStep.releaseSeconds, 1.0, 2.0 * timingTolerance);
}
