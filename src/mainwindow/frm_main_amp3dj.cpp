/*
 * Turns a null from componentAt into a raised error, so callers get a reference without testing it
 * themselves.
 */
#include "common/errors.h"
#include "mainwindow/frm_main.h"
#include "platform/audio/audio_component.h"

platform::audio::AudioComponent& Frm_Main::Amp3dj1(int16_t Index) {
    platform::audio::AudioComponent* component = platform::audio::componentAt(Index);
    if (component == nullptr) {
        common::raise(common::err::ControlArrayElementMissing);
    }
    return *component;
}
