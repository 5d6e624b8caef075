#include "LstmModel.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace vellumor
{

namespace
{

using json = nlohmann::json;
using Matrix = std::vector<std::vector<float>>;

constexpr std::size_t gateRows = gateCount * hiddenSize;

[[noreturn]] void throwShapeError (const std::string& key, const std::string& expected)
{
    throw std::invalid_argument ("model text: \"" + key + "\" must be " + expected);
}

// Texts with short or ragged lists are outside the format; they must fail
// loudly rather than be read out of bounds.
void requireMatrix (const Matrix& m, std::size_t rows, std::size_t columns, const std::string& key)
{
    const auto expected = "a list of at least " + std::to_string (rows) + " rows of " + std::to_string (columns)
                          + " or more numbers, all rows of one length";
    if (m.size() < rows || m.front().size() < columns)
        throwShapeError (key, expected);
    for (const auto& row : m)
        if (row.size() != m.front().size())
            throwShapeError (key, expected);
}

void requireList (const std::vector<float>& list, std::size_t length, const std::string& key)
{
    if (list.size() < length)
        throwShapeError (key, "a list of at least " + std::to_string (length) + " numbers");
}

// Expects a rectangular matrix.
Matrix transpose (const Matrix& m)
{
    Matrix result (m.front().size(), std::vector<float> (m.size()));
    for (std::size_t r = 0; r < m.size(); ++r)
        for (std::size_t c = 0; c < result.size(); ++c)
            result[c][r] = m[r][c];
    return result;
}

std::vector<const float*> rowPointers (const Matrix& m)
{
    std::vector<const float*> rows;
    for (const auto& row : m)
        rows.push_back (row.data());
    return rows;
}

Matrix readMatrix (const json& stateDict, const std::string& key, std::size_t rows, std::size_t columns)
{
    auto m = stateDict.at (key).get<Matrix>();
    requireMatrix (m, rows, columns, key);
    return m;
}

template <int N>
void loadLstmLayer (const json& stateDict, const std::string& prefix, LstmLayer<N>& layer)
{
    layer.setKernel (rowPointers (transpose (readMatrix (stateDict, prefix + "weight_ih_l0", gateRows, N))).data());
    layer.setRecurrentKernel (
        rowPointers (transpose (readMatrix (stateDict, prefix + "weight_hh_l0", gateRows, hiddenSize))).data());

    const auto inputBiasKey = prefix + "bias_ih_l0";
    const auto inputBias = stateDict.at (inputBiasKey).get<std::vector<float>>();
    requireList (inputBias, gateRows, inputBiasKey);

    const auto hiddenBiasKey = prefix + "bias_hh_l0";
    auto bias = stateDict.at (hiddenBiasKey).get<std::vector<float>>();
    requireList (bias, inputBias.size(), hiddenBiasKey);

    for (std::size_t k = 0; k < inputBias.size(); ++k)
        bias[k] = inputBias[k] + bias[k];
    layer.setBias (bias.data());
}

void loadDenseLayer (const json& stateDict, const std::string& prefix, DenseLayer& dense)
{
    const auto weights = readMatrix (stateDict, prefix + "weight", 1, hiddenSize);
    for (int j = 0; j < hiddenSize; ++j)
        dense.weights[j] = weights[0][static_cast<std::size_t> (j)];

    const auto biasKey = prefix + "bias";
    const auto bias = stateDict.at (biasKey).get<std::vector<float>>();
    requireList (bias, 1, biasKey);
    dense.bias = bias[0];
}

template <int N>
void loadNetwork (const json& document, LstmNetwork<N>& network)
{
    const auto& stateDict = document.at ("state_dict");
    loadLstmLayer (stateDict, "rec.", network.lstm);
    loadDenseLayer (stateDict, "lin.", network.dense);
}

} // namespace

void LstmModel::loadJson (const juce::MemoryBlock& text)
{
    const std::string source (static_cast<const char*> (text.getData()), text.getSize());
    const json document = json::parse (source);

    // Resolved with at(), so a text without the key throws instead of reading nothing.
    inputSize = document.at ("/model_data/input_size"_json_pointer).get<int>();

    switch (inputSize)
    {
        case 1: loadNetwork (document, network1); break;
        case 2: loadNetwork (document, network2); break;
        case 3: loadNetwork (document, network3); break;
        default: break; // no network of that size: nothing further is read
    }
}

} // namespace vellumor
