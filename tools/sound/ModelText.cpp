/*
 * Writes a ModelWeights value as one line of JSON for a one-input, one-layer LSTM with a single
 * output, and formats each float so that it reads back exactly. writeModelText emits a fixed
 * model_data header, then the state_dict lists in a fixed order, each through writeList, with
 * bias_hh written as all zeros.
 */
#include "ModelText.h"

#include <charconv>
#include <sstream>

namespace vellumor::sound
{

namespace
{

// Each element is converted to float before formatting; separators go only between items, so an
// empty range writes [].
template <class Values>
void writeList (std::ostringstream& out, const Values& values)
{
    out << '[';
    bool first = true;
    for (float v : values)
    {
        out << (first ? "" : ", ") << formatNumber (v);
        first = false;
    }
    out << ']';
}

} // namespace

std::string formatNumber (float value)
{
    char buffer[64];
    // Widening to double is exact, and to_chars with no format writes the shortest text that reads
    // back as that double, so 0.1f comes out with its full double digits rather than as 0.1.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), double (value));
    std::string text (buffer, result.ptr);
    // Whole values such as 2 print as "2" and become "2.0"; text with an exponent, such as
    // "1e+20", is left unchanged.
    if (text.find_first_of (".e") == std::string::npos)
        text += ".0";
    return text;
}

std::string writeModelText (const ModelWeights& weights)
{
    std::ostringstream out;
    out << R"({"model_data": {"model": "SimpleRNN", "input_size": 1, "skip": 1, "output_size": 1, )"
        << R"("unit_type": "LSTM", "num_layers": 1, "hidden_size": 40, "bias_fl": true}, "state_dict": {)";

    // Each input weight becomes a one-element row, because the input size is 1.
    out << R"("rec.weight_ih_l0": [)";
    for (std::size_t r = 0; r < weights.inputWeights.size(); ++r)
    {
        out << (r == 0 ? "" : ", ");
        writeList (out, std::array<float, 1> { weights.inputWeights[r] });
    }
    out << R"(], "rec.weight_hh_l0": [)";
    for (std::size_t r = 0; r < weights.recurrentWeights.size(); ++r)
    {
        out << (r == 0 ? "" : ", ");
        writeList (out, weights.recurrentWeights[r]);
    }
    out << R"(], "rec.bias_ih_l0": )";
    writeList (out, weights.bias);
    // The layer's bias is the sum of the two lists; all of it sits in the first.
    out << R"(, "rec.bias_hh_l0": )";
    // The value-initialized array writes gateRowCount zeros.
    writeList (out, std::array<float, gateRowCount> {});
    // The dense weights are wrapped in one more pair of brackets, so they form a matrix with one
    // row.
    out << R"(, "lin.weight": [)";
    writeList (out, weights.denseWeights);
    out << R"(], "lin.bias": )";
    writeList (out, std::array<float, 1> { weights.denseBias });
    out << "}}";
    return out.str();
}

} // namespace vellumor::sound
