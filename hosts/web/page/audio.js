// The speaker through Web Audio: one square-wave oscillator, its gain the
// speaker's gate. The page's sound starts at the first key or click (the
// browser allows it only then); each change is played at its scheduler time,
// a little ahead of the audio clock, so every note keeps its length. While
// the speaker is silent (Sound Off, or between notes for a while) the audio
// context is suspended, so it costs no processor time.
Module.vorlaxAudio = (function () {
    const LEAD_S = 0.05, MOST_AHEAD_S = 0.5, LOUDNESS = 0.08, SILENCE_S = 3;
    let context = null, oscillator = null, gain = null, offset = null, quiet = null;
    function start() {
        if (context !== null)
            return;
        try {
            context = new (window.AudioContext || window.webkitAudioContext)();
            oscillator = context.createOscillator();
            oscillator.type = 'square';
            gain = context.createGain();
            gain.gain.value = 0;
            oscillator.connect(gain).connect(context.destination);
            oscillator.start();
            context.suspend().catch(() => {});
        } catch (e) {
            context = null;
        }
    }
    // Suspended once the speaker has been silent for a while.
    function silent() {
        if (quiet !== null)
            clearTimeout(quiet);
        quiet = setTimeout(() => {
            quiet = null;
            context.suspend().catch(() => {});
        }, SILENCE_S * 1000);
    }
    function speaker(frequency, atMs) {
        if (Module.vorlaxSpeakerLog)
            Module.vorlaxSpeakerLog.push([frequency, atMs]);
        if (context === null)
            return;
        if (frequency > 0) {
            if (quiet !== null) {
                clearTimeout(quiet);
                quiet = null;
            }
            if (context.state === 'suspended')
                context.resume().catch(() => {});
        } else {
            silent();
        }
        let at = offset === null ? -1 : atMs / 1000 + offset;
        const now = context.currentTime;
        if (at < now || at > now + MOST_AHEAD_S) {
            offset = now + LEAD_S - atMs / 1000;
            at = now + LEAD_S;
        }
        if (frequency > 0)
            oscillator.frequency.setValueAtTime(frequency, at);
        gain.gain.setValueAtTime(frequency > 0 ? LOUDNESS : 0, at);
    }
    return {start: start, speaker: speaker, state: () => (context ? context.state : 'none')};
})();
Module.vorlaxSpeaker = Module.vorlaxAudio.speaker;
