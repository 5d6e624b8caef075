#include "ModelTexts.h"
#include "sound/ModelCalibration.h"
#include "sound/ModelText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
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
    const std::regex numberToken (R"([\[ ](-?[0-9][0-9.eE+-]*))");
    std::size_t numbers = 0;
    const auto stateDict = text.substr (text.find ("\"state_dict\""));
    for (auto it = std::sregex_iterator (stateDict.begin(), stateDict.end(), numberToken); it != std::sregex_iterator(); ++it)
    {
        const auto token = (*it)[1].str();
        const double value = std::strtod (token.c_str(), nullptr);
        ASSERT_EQ (static_cast<double> (static_cast<float> (value)), value) << token;
        ASSERT_NE (token.find_first_of (".e"), std::string::npos) << token;
        ++numbers;
    }
    EXPECT_EQ (numbers, 6921u);

    auto model = loadModel (text);
    EXPECT_EQ (model->getInputSize(), 1);
}

INSTANTIATE_TEST_SUITE_P (AllSettings, CommittedText, ::testing::Range (1, settingCount + 1));

// The builder reproduces a committed text byte for byte on this machine kind
// (the network's reciprocal-square-root estimate is the processor's own).
TEST (CommittedTextRebuild, MatchesTheBuilder)
{
    const auto setting = Setting::fromTextNumber (22);
    const auto network = calibrateNetwork (setting, calibrateReference (setting));
    EXPECT_TRUE (network.text == readModelText (22));
}
