/*
 * Hands out the audio component for an output number, creating it on first use and keeping it for
 * later calls. A component set for tests takes the place of the real one but is not owned here.
 */
#include "platform/audio/audio_component.h"

#include <memory>

#include "platform/audio/audio_player.h"

namespace platform::audio {
namespace {

AudioComponent*& testComponent() {
    static AudioComponent* component = nullptr;
    // Returned by reference so that setComponentForTests can assign through it.
    return component;
}

} // namespace

AudioComponent* componentAt(int16_t element) {
    if (element < 0 || element >= kComponentCount) {
        return nullptr;
    }
    if (AudioComponent* fake = testComponent()) {
        return fake;
    }
    static std::array<std::unique_ptr<AudioComponent>, kComponentCount> components;
    auto& c = components[static_cast<std::size_t>(element)];
    if (!c) {
        c = std::make_unique<AudioPlayerComponent>();
    }
    return c.get();
}

void setComponentForTests(AudioComponent* component) {
    testComponent() = component;
}

} // namespace platform::audio
