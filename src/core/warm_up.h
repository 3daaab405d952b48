// The first picture's helpers, loaded while the window is being made.
#pragma once

// Most of the time before the first window appears is the platform's own set-up of that window.
// Meanwhile a short-lived thread loads what the first picture then needs: the imaging library's
// JPEG codec, by decoding a tiny picture held in the program. Nothing waits for it but endWarmUp;
// it changes nothing the program shows or keeps.
void startWarmUp();
// Waits for the thread to end (it is short) and releases it; at most once per start.
void endWarmUp();
