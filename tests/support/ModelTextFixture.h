/*
 * Builds LSTM weights for tests, either all zero or seeded random, with a fixed shape of one
 * layer, 40 hidden units and 160 gate rows. TextWeights turns them into the JSON text that load
 * hands to an LstmModel. ReferenceLstm steps the same weights one sample at a time and keeps its
 * state between calls. A test can give one TextWeights to both, then feed them the same signal
 * from randomSignal.
 */
#pragma once

// Builds model texts for tests: the text's weights in their own layout (gate
// blocks i, f, g, o), a text from them, and a plainly written double-precision
// LSTM that runs them.

#include "model/LstmModel.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace vellumor::testing
{

struct TextWeights
{
    int inputSize = 1;
    // Each block of 40 rows is one gate, and step reads row 40 * block + j for hidden unit j.
    std::vector<std::vector<float>> weightIh; // 160 x inputSize
    std::vector<std::vector<float>> weightHh; // 160 x 40
    std::vector<float> biasIh, biasHh;        // 160 each
    std::vector<float> linWeight;             // 40
    float linBias = 0.0f;

    static TextWeights zeros (int inputSize)
    {
        TextWeights w;
        w.inputSize = inputSize;
        w.weightIh.assign (160, std::vector<float> (static_cast<std::size_t> (inputSize), 0.0f));
        w.weightHh.assign (160, std::vector<float> (40, 0.0f));
        w.biasIh.assign (160, 0.0f);
        w.biasHh.assign (160, 0.0f);
        w.linWeight.assign (40, 0.0f);
        return w;
    }

    // Draws every value uniformly in [-scale, scale) from one generator in a fixed order, so the
    // same seed always gives the same weights.
    static TextWeights random (int inputSize, unsigned seed, float scale = 0.5f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-scale, scale);
        auto w = zeros (inputSize);
        for (auto* m : { &w.weightIh, &w.weightHh })
            for (auto& row : *m)
                for (auto& x : row)
                    x = dist (rng);
        for (auto* v : { &w.biasIh, &w.biasHh, &w.linWeight })
            for (auto& x : *v)
                x = dist (rng);
        w.linBias = dist (rng);
        return w;
    }

    nlohmann::json toJson() const
    {
        nlohmann::json text;
        // The header's hidden_size of 40 and single layer must match the sizes that zeros
        // allocates.
        text["model_data"] = { { "model", "SimpleRNN" }, { "input_size", inputSize }, { "skip", 1 },
                               { "output_size", 1 },     { "unit_type", "LSTM" },    { "num_layers", 1 },
                               { "hidden_size", 40 },    { "bias_fl", true } };
        text["state_dict"] = { { "rec.weight_ih_l0", weightIh }, { "rec.weight_hh_l0", weightHh },
                               { "rec.bias_ih_l0", biasIh },     { "rec.bias_hh_l0", biasHh },
                               { "lin.weight", { linWeight } },  { "lin.bias", { linBias } } };
        return text;
    }
};

// Copies the text's bytes without a terminating zero.
inline juce::MemoryBlock toBlock (const std::string& text) { return { text.data(), text.size() }; }
inline juce::MemoryBlock toBlock (const nlohmann::json& text) { return toBlock (text.dump()); }

inline void load (LstmModel& model, const TextWeights& weights) { model.loadJson (toBlock (weights.toJson())); }

// The textbook LSTM in double precision, reading the text's layout directly.
class ReferenceLstm
{
public:
    explicit ReferenceLstm (const TextWeights& w) : weights (w) {}

    // One step; returns the dense output plus the first input.
    double step (const std::vector<double>& x)
    {
        // Every gate sum is taken from the previous step's h before the loop below overwrites h,
        // so the two loops must stay separate.
        std::vector<double> gates (160);
        for (std::size_t r = 0; r < 160; ++r)
        {
            double sum = double (weights.biasIh[r]) + double (weights.biasHh[r]);
            for (std::size_t n = 0; n < x.size(); ++n)
                sum += double (weights.weightIh[r][n]) * x[n];
            for (std::size_t k = 0; k < 40; ++k)
                sum += double (weights.weightHh[r][k]) * h[k];
            gates[r] = sum;
        }

        double y = weights.linBias;
        for (std::size_t j = 0; j < 40; ++j)
        {
            // Gate order i, f, g, o: unit j reads rows j, 40+j, 80+j and 120+j.
            const double i = sigmoid (gates[j]), f = sigmoid (gates[40 + j]);
            const double g = std::tanh (gates[80 + j]), o = sigmoid (gates[120 + j]);
            c[j] = f * c[j] + i * g;
            h[j] = o * std::tanh (c[j]);
        }
        for (std::size_t j = 0; j < 40; ++j)
            y += double (weights.linWeight[j]) * h[j];
        // With zero weights each gate is 0, so i = f = o = 0.5 and g = 0. That leaves c and h at
        // 0, so y = x[0].
        return y + x[0];
    }

private:
    static double sigmoid (double a) { return 1.0 / (1.0 + std::exp (-a)); }

    TextWeights weights;
    // The state starts at zero and carries over between steps, so a fresh ReferenceLstm is needed
    // to start a signal again.
    std::vector<double> h = std::vector<double> (40, 0.0);
    std::vector<double> c = std::vector<double> (40, 0.0);
};

// A fixed seed gives a repeatable signal, uniform in [-amplitude, amplitude).
inline std::vector<float> randomSignal (std::size_t length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> signal (length);
    for (auto& x : signal)
        x = dist (rng);
    return signal;
}

} // namespace vellumor::testing
