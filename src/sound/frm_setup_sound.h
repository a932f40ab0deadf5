#pragma once

#include <array>
#include <cstdint>

#include "common/window_facet.h"

class FrmSetup;
class QLabel;
class QRadioButton;
class QSlider;
namespace platform::controls {
class CheckBox;
class ComboBox;
class TextBox;
} // namespace platform::controls

// The sound's members of the options window: the outputs ("Son"), the sound formats and the
// converter's effects ("Convert").
class FrmSetupSound : public common::WindowFacet<FrmSetup, FrmSetupSound> {
public:
    static constexpr int kNbSorties = 1;

    // The show buttons of the options window that concern its sound.
    void CommandEmission_Click(int16_t Index);

    // "Son".
    std::array<platform::controls::ComboBox*, kNbSorties> ComboPeripherique{};
    std::array<QSlider*, kNbSorties> SliderAnalogLevelOut{};

    // "Convert".
    platform::controls::ComboBox* ComboPodcastSonFormat = nullptr;
    platform::controls::CheckBox* CheckConvertMono = nullptr;
    platform::controls::ComboBox* ComboPodCastSonFrequence = nullptr;
    platform::controls::ComboBox* ComboPodCastSonBitRate = nullptr;
    std::array<platform::controls::CheckBox*, 2> CheckEffectActif{};
    platform::controls::CheckBox* CheckEffetCutDebut = nullptr;
    platform::controls::CheckBox* CheckEffetCutFin = nullptr;
    std::array<platform::controls::TextBox*, 2> TexteEffetCutSeuil{};
    std::array<QRadioButton*, 2> OptionEffetTrim{};
    std::array<QRadioButton*, 4> OptionEffetNormalise{};
    std::array<QSlider*, 2> SliderEffetNormalisation{};
    platform::controls::TextBox* TexteEffetNormalisationMax = nullptr;
    std::array<QLabel*, 2> LabelConvertVersion{};
};
