// The updater's own images (resources/art/updater/*.art), compiled into the updater under the ids
// its dialog loads; those ids are also the terminal's, so they are searched first only while the
// updater's dialog lives.
#pragma once

void UseUpdaterArt(bool use);
