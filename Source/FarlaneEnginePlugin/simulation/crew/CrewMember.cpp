#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Modificator.h"
#include "simulation/crew/ProfileGenerator.h"
