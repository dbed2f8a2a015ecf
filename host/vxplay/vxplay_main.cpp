// vxplay: the player that loads the engine image and feeds it audio.

#include "host/vxplay/player.h"

int main(int argc, char** argv) {
    return vxplay::RunPlayer(argc, argv);
}
