// The spectral delay engine both spectral delay benchmark programs measure:
// stereo, prepared for the given rate and block, frame size n, eight active
// full-band bars at different delays, all with feedback, pan spread, edge
// smoothing and a wet mix.
#pragma once

#include "BenchSupport.h"
#include "RariZuz.h"

#include <memory>

inline std::unique_ptr<RariZuz> makeBenchEngine (int64_t n, double rate, int block)
{
    auto fx = std::make_unique<RariZuz>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    fx->setBusesLayout (layout);
    fx->prepareToPlay (rate, block);
    fx->setIndexedParameter (RariZuz::pBands, (float) (vokt_bench::log2Of (n) - 8) / 9.0f);
    for (int k = 0; k < 8; ++k)
    {
        // Frequency 0 to 1 (display y 1 to 0) at delays 0.05 .. 0.75.
        const float d = 0.05f + 0.1f * (float) k;
        fx->createBar (k, 1.0f - d, 1.0f, 1.0f - d, 0.0f);
        fx->setIndexedParameter (RariZuz::pFeedback + k, 0.5f);
        fx->setIndexedParameter (RariZuz::pPan + k, (float) k / 7.0f);
    }
    fx->setIndexedParameter (RariZuz::pSmoothness, 0.2f);
    fx->setIndexedParameter (RariZuz::pMix, 0.7f);
    return fx;
}
