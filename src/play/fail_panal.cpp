/*
 * Mutes the whole audio listener whenever the panel is enabled; nothing here restores it.
 */
#include "play/fail_panal.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/codecs.h"

SKY_REGISTER(FailPanal) {}

void FailPanal::OnEnable() { sky::AudioListener::SetVolume(0); }
