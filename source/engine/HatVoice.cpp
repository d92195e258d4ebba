#include "HatVoice.h"
#include "Voice.h"

// Placeholder until the hat voice is written: the hit ends at once.
void setUpHat (Voice& voice, VoiceContext&, bool) { voice.active = false; }

void renderHat (Voice& voice, VoiceContext&, const VoiceBuffers&, int) noexcept { voice.active = false; }
