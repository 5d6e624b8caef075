/*
 * Tests how LstmModel::loadJson reads a text holding model_data.input_size and a state_dict of
 * weight lists into the network that matches the input size. Helpers build texts from TextWeights
 * and change one state_dict key at a time. They also check an exception's type, id and message.
 * The tests cover library errors passing through, invalid_argument errors that name the offending
 * key, the reorder of gate blocks, and partial loads. They also cover input sizes that select no
 * network, which leave every network zero.
 */
#include "ModelTextFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace vellumor;
using namespace vellumor::testing;
using json = nlohmann::json;

namespace
{

// Forget gate f is the network's first gate; the text's second block.
const LstmLayer<1>& layer1 (const LstmModel& model) { return model.getNetwork1().lstm; }

// Reads every byte, padding included: the models checked this way are
// value-initialised (`LstmModel model {}`), which zeroes their padding too.
bool isAllZero (const void* data, std::size_t size)
{
    // Any object may be read as unsigned char, so this reads padding bytes too; a size of zero
    // gives true.
    const auto* bytes = static_cast<const unsigned char*> (data);
    return std::all_of (bytes, bytes + size, [] (unsigned char b) { return b == 0; });
}

// A text the loader accepts, which withoutKey and withValue then change in exactly one place.
json validText (int inputSize = 1) { return TextWeights::random (inputSize, 5).toJson(); }

template <class Exception>
void expectJsonError (const std::string& text, int id, const std::string& messagePart)
{
    LstmModel model {};
    try
    {
        // Returning normally records a failure and goes on; an exception of another type escapes
        // the catch and fails the test on its own.
        model.loadJson (toBlock (text));
        ADD_FAILURE() << "no exception for " << text.substr (0, 80);
    }
    catch (const Exception& e)
    {
        // id is the library's exception number, for example 403 when at() finds no such key.
        EXPECT_EQ (e.id, id) << e.what();
        EXPECT_NE (std::string (e.what()).find (messagePart), std::string::npos) << e.what();
    }
}

std::string withoutKey (const std::string& key)
{
    auto text = validText();
    // Only state_dict loses the key: model_data stays, so the loader gets past the input size
    // first.
    text["state_dict"].erase (key);
    return text.dump();
}

std::string withValue (const std::string& key, const json& value)
{
    auto text = validText();
    text["state_dict"][key] = value;
    return text.dump();
}

} // namespace

TEST (ModelLoader, ReportsEachMalformedTextWithTheLibrarysError)
{
    // Truncated and empty texts fail in parsing, so only the exception type is checked.
    EXPECT_THROW (LstmModel().loadJson (toBlock (std::string ("{\"model_data\": "))), json::parse_error);
    EXPECT_THROW (LstmModel().loadJson (toBlock (std::string())), json::parse_error);

    // These ids fit a JSON-pointer lookup: an array where an object is expected gives parse_error
    // 109 naming the token, and a scalar gives out_of_range 404.
    expectJsonError<json::parse_error> ("[1, 2]", 109, "model_data");
    expectJsonError<json::parse_error> (R"({"model_data": [1]})", 109, "input_size");
    expectJsonError<json::out_of_range> ("5", 404, "unresolved reference token 'model_data'");
    expectJsonError<json::out_of_range> (R"({"model_data": "x"})", 404, "input_size");
    expectJsonError<json::type_error> (R"({"model_data": {"input_size": "1"}})", 302, "type must be number, but is string");
    // 403 comes from at() on a missing key, and 304 from at() on an array.
    expectJsonError<json::out_of_range> (R"({"model_data": {"input_size": 1}})", 403, "key 'state_dict' not found");
    expectJsonError<json::type_error> (R"({"model_data": {"input_size": 1}, "state_dict": []})", 304,
                                       "cannot use at() with array");
    expectJsonError<json::out_of_range> (withoutKey ("rec.weight_hh_l0"), 403, "key 'rec.weight_hh_l0' not found");
    expectJsonError<json::out_of_range> (withoutKey ("lin.bias"), 403, "key 'lin.bias' not found");
    expectJsonError<json::type_error> (withValue ("rec.bias_ih_l0", "zeros"), 302, "type must be array, but is string");
    expectJsonError<json::type_error> (withValue ("lin.weight", json::array ({ 1, 2 })), 302,
                                       "type must be array, but is number");
    expectJsonError<json::type_error> (withValue ("lin.bias", json::array ({ "0.5" })), 302,
                                       "type must be number, but is string");
}

TEST (ModelLoader, TextsWithoutTheInputSizeThrowOutOfRange)
{
    expectJsonError<json::out_of_range> ("{}", 403, "key 'model_data' not found");
    expectJsonError<json::out_of_range> (R"({"model_data": {}, "state_dict": {}})", 403, "key 'input_size' not found");
}

TEST (ModelLoader, ShortEmptyOrRaggedListsAreRejectedByName)
{
    // A full text has 160 rows (4 gate blocks × 40 units), 40 recurrent columns and 40 dense
    // weights, so each case is one entry short or empty.
    auto shortRows = TextWeights::random (1, 6);
    shortRows.weightIh.resize (159);
    auto noColumns = TextWeights::random (1, 6);
    for (auto& row : noColumns.weightIh)
        row.clear();
    auto ragged = TextWeights::random (1, 6);
    ragged.weightHh[17].resize (39);
    auto shortBias = TextWeights::random (1, 6);
    shortBias.biasIh.resize (100);
    auto hiddenBiasShorter = TextWeights::random (1, 6);
    hiddenBiasShorter.biasHh.resize (159);
    auto shortDense = TextWeights::random (1, 6);
    shortDense.linWeight.resize (39);

    // Each case must throw invalid_argument whose message holds the key in double quotes.
    const std::pair<json, std::string> cases[] = {
        { shortRows.toJson(), "rec.weight_ih_l0" },
        { noColumns.toJson(), "rec.weight_ih_l0" },
        { ragged.toJson(), "rec.weight_hh_l0" },
        { shortBias.toJson(), "rec.bias_ih_l0" },
        { hiddenBiasShorter.toJson(), "rec.bias_hh_l0" },
        { shortDense.toJson(), "lin.weight" },
        { json::parse (withValue ("lin.weight", json::array())), "lin.weight" },
        { json::parse (withValue ("lin.bias", json::array())), "lin.bias" },
        { json::parse (withValue ("rec.weight_hh_l0", json::array())), "rec.weight_hh_l0" },
    };
    for (const auto& [text, key] : cases)
    {
        LstmModel model {};
        try
        {
            model.loadJson (toBlock (text));
            ADD_FAILURE() << "no exception for a short " << key;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE (std::string (e.what()).find ("\"" + key + "\""), std::string::npos) << e.what();
        }
    }
}

TEST (ModelLoader, ThrowsAfterStoringTheWeightsReadBeforeAMissingKey)
{
    LstmModel model {};
    // The kernels are already stored when the missing rec.bias_hh_l0 throws, and the input size is
    // set. The bias stays zero, so it is never written from rec.bias_ih_l0 alone.
    EXPECT_THROW (model.loadJson (toBlock (withoutKey ("rec.bias_hh_l0"))), json::out_of_range);
    EXPECT_EQ (model.getInputSize(), 1);
    const auto& layer = layer1 (model);
    EXPECT_FALSE (isAllZero (layer.kernel, sizeof (layer.kernel)));
    EXPECT_FALSE (isAllZero (layer.recurrentKernel, sizeof (layer.recurrentKernel)));
    EXPECT_TRUE (isAllZero (layer.bias, sizeof (layer.bias)));
}

TEST (ModelLoader, MapsTheTextsGateBlocksOntoTheNetworksOrder)
{
    auto weights = TextWeights::zeros (1);
    // Distinct values per text block b (i, f, g, o) and unit j.
    for (int b = 0; b < 4; ++b)
        for (int j = 0; j < 40; ++j)
        {
            // Text row r = 40·b + j. Each value encodes block, unit and column, so a misplaced
            // entry cannot pass; block 2, unit 3 gives an input weight of 2003.
            const auto r = static_cast<std::size_t> (40 * b + j);
            weights.weightIh[r][0] = float (1000 * b + j);
            for (std::size_t k = 0; k < 40; ++k)
                weights.weightHh[r][k] = float (100000 * b + 100 * j + int (k));
            weights.biasIh[r] = float (b + 1);
            weights.biasHh[r] = float (j) / 8.0f;
        }
    for (int j = 0; j < 40; ++j)
        weights.linWeight[static_cast<std::size_t> (j)] = float (j) + 0.5f;
    weights.linBias = -2.0f;

    LstmModel model {};
    load (model, weights);
    const auto& layer = layer1 (model);
    // Network gate g reads text block textBlockOfGate[g]. The text's row-per-unit layout is
    // transposed into [gate][input][unit], and the two biases are summed. For example, gate 2 unit
    // 8 reads block 3 and gets 4 + 8/8 = 5.
    const int textBlockOfGate[4] = { 1, 0, 3, 2 }; // f, i, o, g
    for (int gate = 0; gate < 4; ++gate)
        for (int j = 0; j < 40; ++j)
        {
            const int b = textBlockOfGate[gate];
            ASSERT_EQ (layer.kernel[gate][0][j], float (1000 * b + j));
            ASSERT_EQ (layer.bias[gate][j], float (b + 1) + float (j) / 8.0f);
            for (int k = 0; k < 40; ++k)
                ASSERT_EQ (layer.recurrentKernel[gate][k][j], float (100000 * b + 100 * j + k));
        }
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ (model.getNetwork1().dense.weights[j], float (j) + 0.5f);
    EXPECT_EQ (model.getNetwork1().dense.bias, -2.0f);

    // The whole model was value-initialised, so only the selected network's bytes may be non-zero.
    EXPECT_TRUE (isAllZero (&model.getNetwork2(), sizeof (LstmNetwork<2>)));
    EXPECT_TRUE (isAllZero (&model.getNetwork3(), sizeof (LstmNetwork<3>)));
}

TEST (ModelLoader, TwoInputTextsFeedTheSecondColumnToInputOne)
{
    auto weights = TextWeights::zeros (2);
    // Rows 40–79 are the forget block, so row 41 column 1 lands at kernel[forget][input 1][unit
    // 1].
    weights.weightIh[40][0] = 3.0f; // f, unit 0, input 0
    weights.weightIh[41][1] = 5.0f; // f, unit 1, input 1
    LstmModel model {};
    load (model, weights);
    ASSERT_EQ (model.getInputSize(), 2);
    const auto& layer = model.getNetwork2().lstm;
    EXPECT_EQ (layer.kernel[forgetGateIndex][0][0], 3.0f);
    EXPECT_EQ (layer.kernel[forgetGateIndex][1][1], 5.0f);
    EXPECT_EQ (layer.kernel[forgetGateIndex][1][0], 0.0f);
    EXPECT_TRUE (isAllZero (&model.getNetwork1(), sizeof (LstmNetwork<1>)));
}

TEST (ModelLoader, KeyOrderExtraKeysAndLongerListsDoNotChangeTheWeights)
{
    const auto weights = TextWeights::random (1, 8);
    LstmModel plain {};
    load (plain, weights);

    auto text = weights.toJson();
    // Added here: an unread top-level key, an unread state_dict key, a 41st recurrent column, rows
    // 160–162 and extra bias and dense entries. None of them should reach the network.
    text["model_data"] = { { "input_size", 1 } };
    text["comment"] = "extra";
    text["state_dict"]["unused.weight"] = { 1, 2, 3 };
    for (auto& row : text["state_dict"]["rec.weight_hh_l0"])
        row.push_back (9.0);
    for (int extra = 0; extra < 3; ++extra)
    {
        text["state_dict"]["rec.weight_ih_l0"].push_back ({ 7.0 });
        text["state_dict"]["rec.bias_hh_l0"].push_back (4.0);
    }
    text["state_dict"]["lin.weight"][0].push_back (6.0);
    text["state_dict"]["lin.bias"].push_back (6.0);

    // Serialised with its keys in reverse order.
    std::string reversed = "{";
    // A json object iterates keys in sorted order (comment, model_data, state_dict), so this
    // writes state_dict first and model_data last.
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        reversed += json (it.key()).dump() + ": " + it.value().dump() + (std::next (it) == text.rend() ? "" : ", ");
    reversed += "}";

    LstmModel varied {};
    varied.loadJson (toBlock (reversed));
    // memcmp includes padding, which is why both models are value-initialised.
    EXPECT_EQ (0, std::memcmp (&plain.getNetwork1(), &varied.getNetwork1(), sizeof (LstmNetwork<1>)));
}

TEST (ModelLoader, InputSizeOutsideOneToThreeReadsNothingFurther)
{
    // No state_dict is given, yet nothing throws: a size outside 1–3 stops the load after the size
    // is stored as written.
    for (const int size : { 0, -1, 4, 7 })
    {
        LstmModel model {};
        model.loadJson (toBlock (json { { "model_data", { { "input_size", size } } } }));
        EXPECT_EQ (model.getInputSize(), size);
        EXPECT_TRUE (isAllZero (&model.getNetwork1(), sizeof (LstmNetwork<1>)));
    }
}

// A size that is no int (too large, fractional) has no network either; a
// plain conversion would be undefined, or wrap 2^32 + 1 round to a size of 1.
TEST (ModelLoader, InputSizeThatIsNoIntReadsAsASizeWithoutANetwork)
{
    // Every entry is either fractional or outside int, and each must read as size 0.
    const std::string sizes[] = { "999999999999999999999997", "1e24", "-1e24", "1.5", "2147483648",
                                  "-2147483649", "4294967297", "18446744073709551615" };
    for (const auto& size : sizes)
    {
        auto text = validText();
        text["model_data"]["input_size"] = json::parse (size);
        LstmModel model {};
        model.loadJson (toBlock (text));
        EXPECT_EQ (model.getInputSize(), 0) << size;
        EXPECT_TRUE (isAllZero (&model.getNetwork1(), sizeof (LstmNetwork<1>))) << size;
    }

    LstmModel found {};
    // Parsed straight from text, so this 24-digit number keeps the form the library gives integers
    // too big for 64 bits. With no state_dict, nothing throws either.
    found.loadJson (toBlock (std::string (R"({"model_data": {"input_size":999999999999999999999997}})")));
    EXPECT_EQ (found.getInputSize(), 0);
}

TEST (ModelLoader, WholeNumberSizesWrittenAsFractionsLoadAsTheirInts)
{
    for (const int size : { 1, 2 })
    {
        const auto weights = TextWeights::random (size, 11);
        LstmModel plain {};
        load (plain, weights);

        auto text = weights.toJson();
        // 1.0 and 2.0 are stored as floating-point numbers; the loader must take whole values like
        // these as their ints.
        text["model_data"]["input_size"] = static_cast<double> (size);
        ASSERT_TRUE (text["model_data"]["input_size"].is_number_float());
        LstmModel fractional {};
        fractional.loadJson (toBlock (text));
        EXPECT_EQ (fractional.getInputSize(), size);
        EXPECT_EQ (0, std::memcmp (&plain.getNetwork1(), &fractional.getNetwork1(), sizeof (LstmNetwork<1>)));
        EXPECT_EQ (0, std::memcmp (&plain.getNetwork2(), &fractional.getNetwork2(), sizeof (LstmNetwork<2>)));
    }
}

// A weight no float holds cannot be converted to one.
TEST (ModelLoader, NumbersBeyondTheFloatRangeAreRejectedByName)
{
    // Every number lies outside the float range, the last only just above the largest float.
    const std::pair<std::string, std::string> cases[] = {
        { "rec.weight_ih_l0", "1e39" }, { "rec.weight_hh_l0", "-3.5e38" }, { "rec.bias_ih_l0", "1e300" },
        { "rec.bias_hh_l0", "-1e39" },  { "lin.weight", "1.7e308" },       { "lin.bias", "3.4028236e38" },
    };
    for (const auto& [key, number] : cases)
    {
        auto text = validText();
        auto& entry = text["state_dict"][key];
        // Weight lists are nested by row while bias lists are flat, so this picks the first number
        // in either shape.
        auto& first = entry.front().is_array() ? entry.front().front() : entry.front();
        first = json::parse (number);

        LstmModel model {};
        try
        {
            model.loadJson (toBlock (text));
            ADD_FAILURE() << "no exception for " << number << " in " << key;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_NE (std::string (e.what()).find ("\"" + key + "\""), std::string::npos) << e.what();
        }
    }
}

TEST (ModelLoader, NumbersAtTheEndsOfTheFloatRangeAndIntegersLoad)
{
    constexpr float largest = std::numeric_limits<float>::max();
    auto text = validText();
    // The largest float survives the round trip through double exactly, so it must load as itself
    // and not be rejected.
    text["state_dict"]["lin.bias"] = { static_cast<double> (largest) };
    text["state_dict"]["lin.weight"][0][0] = -static_cast<double> (largest);
    text["state_dict"]["lin.weight"][0][1] = 3; // written as an integer

    LstmModel model {};
    model.loadJson (toBlock (text));
    EXPECT_EQ (model.getNetwork1().dense.bias, largest);
    EXPECT_EQ (model.getNetwork1().dense.weights[0], -largest);
    EXPECT_EQ (model.getNetwork1().dense.weights[1], 3.0f);
}
