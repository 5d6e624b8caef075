#include "LstmModel.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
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

[[noreturn]] void throwFormatError (const std::string& key, const std::string& expected)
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
        throwFormatError (key, expected);
    for (const auto& row : m)
        if (row.size() != m.front().size())
            throwFormatError (key, expected);
}

void requireList (const std::vector<float>& list, std::size_t length, const std::string& key)
{
    if (list.size() < length)
        throwFormatError (key, "a list of at least " + std::to_string (length) + " numbers");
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

// A number beyond the float range has no float to become (the conversion is
// undefined), so it is outside the format too.
std::vector<float> toWeights (const std::vector<double>& numbers, const std::string& key)
{
    constexpr auto largestWeight = static_cast<double> (std::numeric_limits<float>::max());
    std::vector<float> weights;
    weights.reserve (numbers.size());
    for (const auto number : numbers)
    {
        if (! (std::abs (number) <= largestWeight))
            throwFormatError (key, "numbers within the float range");
        weights.push_back (static_cast<float> (number));
    }
    return weights;
}

std::vector<float> readList (const json& stateDict, const std::string& key)
{
    return toWeights (stateDict.at (key).get<std::vector<double>>(), key);
}

Matrix readMatrix (const json& stateDict, const std::string& key, std::size_t rows, std::size_t columns)
{
    Matrix m;
    for (const auto& row : stateDict.at (key).get<std::vector<std::vector<double>>>())
        m.push_back (toWeights (row, key));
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
    const auto inputBias = readList (stateDict, inputBiasKey);
    requireList (inputBias, gateRows, inputBiasKey);

    const auto hiddenBiasKey = prefix + "bias_hh_l0";
    auto bias = readList (stateDict, hiddenBiasKey);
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
    const auto bias = readList (stateDict, biasKey);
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

// A size outside the int range, or not whole, would be undefined to convert:
// it reads as a size without a network. Other types keep the library's
// conversion and its type error.
int readInputSize (const json& size)
{
    constexpr int sizeWithoutNetwork = 0;
    if (! size.is_number())
        return size.get<int>();

    const auto number = size.get<double>();
    const bool fitsInt = number >= static_cast<double> (std::numeric_limits<int>::min())
                         && number <= static_cast<double> (std::numeric_limits<int>::max());
    return fitsInt && std::trunc (number) == number ? static_cast<int> (number) : sizeWithoutNetwork;
}

} // namespace

void LstmModel::loadJson (const juce::MemoryBlock& text)
{
    const std::string source (static_cast<const char*> (text.getData()), text.getSize());
    const json document = json::parse (source);

    // Resolved with at(), so a text without the key throws instead of reading nothing.
    inputSize = readInputSize (document.at ("/model_data/input_size"_json_pointer));

    switch (inputSize)
    {
        case 1: loadNetwork (document, network1); break;
        case 2: loadNetwork (document, network2); break;
        case 3: loadNetwork (document, network3); break;
        default: break; // no network of that size: nothing further is read
    }
}

} // namespace vellumor
