// Files opened from the desktop while Tarvio runs: they join the running window's play list and
// the window comes to the front.
#pragma once

namespace tarvio {

class Form1;
class SingleInstance;

void takeOpenedFiles(SingleInstance &instance, Form1 &window);

}  // namespace tarvio
