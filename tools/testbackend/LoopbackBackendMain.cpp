// Runs the loopback backend until standard input closes, for trying the game against it by hand:
// prints the port and the CA file to put into the storage folder's backend settings.

#include "LoopbackBackend.h"

#include <iostream>
#include <string>

int main() {
  try {
    OrvantaTools::LoopbackBackend backend;
    std::cout << "port " << backend.port() << "\nca " << backend.caFile() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
