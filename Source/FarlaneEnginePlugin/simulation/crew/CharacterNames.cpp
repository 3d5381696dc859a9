/*
 * Holds the word tables behind the crew, pirate, alien and solar system names, and builds six
 * shared name generators from them. Each generator is a sequence of parts, and each part is a word
 * list added with a spacing and a probability. build() empties every generator, reseeds it with
 * one constant and adds the parts in a fixed order, so every build yields identical generators.
 * Get() runs the first build lazily through a function-local static. fillTables() forces that
 * first build, rebuilds everything once more, and then builds the applicant background tables.
 */
#include "simulation/crew/CharacterNames.h"

#include "simulation/planets/ApplicantBackground.h"

namespace Quill::FarlaneBase {

namespace CharacterNameTables {

// clang-format off
const char* const MaleFirstNames[150] = {
    /*   0 */ "Jack", "Sean", "Adam", "Conor", "James", "Liam", "Noah", "Oliver", "Elias", "Lucas",
    /*  10 */ "Mason", "Ethan", "Logan", "Owen", "Caleb", "Isaac", "Gavin", "Dylan", "Tyler", "Aaron",
    /*  20 */ "Brandon", "Colin", "Declan", "Felix", "Grant", "Harvey", "Ian", "Jonah", "Kevin", "Leon",
    /*  30 */ "Marcus", "Nolan", "Oscar", "Patrick", "Quentin", "Rory", "Simon", "Tobias", "Victor", "Wesley",
    /*  40 */ "Xavier", "Yannick", "Zachary", "Albert", "Bernard", "Cedric", "Dominic", "Edgar", "Frank", "Gordon",
    /*  50 */ "Henry", "Ivan", "Jasper", "Kurt", "Lionel", "Martin", "Neil", "Otto", "Perry", "Ralph",
    /*  60 */ "Samuel", "Theo", "Ulrich", "Vincent", "Walter", "Arthur", "Benny", "Carl", "Dennis", "Emmett",
    /*  70 */ "Floyd", "Gilbert", "Hugo", "Igor", "Jerome", "Kane", "Lars", "Milo", "Nico", "Orson",
    /*  80 */ "Pablo", "Quincy", "Rufus", "Silas", "Troy", "Umberto", "Vance", "Wade", "Yuri", "Zane",
    /*  90 */ "Ansel", "Boris", "Clyde", "Dario", "Elmer", "Fabian", "Gideon", "Hector", "Ira", "Jules",
    /* 100 */ "Kasimir", "Lorcan", "Magnus", "Niall", "Orrin", "Piers", "Reuben", "Sven", "Tristan", "Uriel",
    /* 110 */ "Vito", "Wyatt", "Abel", "Bruno", "Cyrus", "Darius", "Ezra", "Flint", "Gus", "Horace",
    /* 120 */ "Ignatius", "Joel", "Kenji", "Linus", "Mateo", "Nestor", "Odin", "Phineas", "Ronan", "Stellan",
    /* 130 */ "Thaddeus", "Ulysses", "Vaughn", "Warren", "Yorick", "Zeke", "Alvin", "Basil", "Cormac", "Dorian",
    /* 140 */ "Emil", "Ferris", "Gregor", "Harlan", "Ingo", "Jarek", "Konrad", "Lucian", "Matthias", "Nils",
};

const char* const FemaleFirstNames[111] = {
    /*   0 */ "Elidia", "Oneida", "Kathryne", "Chu", "Vicenta", "Amara", "Beatrix", "Celia", "Dalia", "Esme",
    /*  10 */ "Fiora", "Gwen", "Helena", "Ilse", "Juna", "Katja", "Lenora", "Maren", "Nadia", "Odette",
    /*  20 */ "Priya", "Quinn", "Rosalind", "Sabine", "Talia", "Ursa", "Vesna", "Wilma", "Xenia", "Yara",
    /*  30 */ "Zora", "Adele", "Brenna", "Cosima", "Delphine", "Edda", "Farah", "Greta", "Hanna", "Imke",
    /*  40 */ "Jolene", "Kira", "Liesel", "Mira", "Nell", "Ophelia", "Petra", "Rhea", "Saskia", "Tamsin",
    /*  50 */ "Una", "Verity", "Wren", "Yvette", "Zelda", "Alina", "Bianca", "Clementine", "Dagny", "Elke",
    /*  60 */ "Fenna", "Giselle", "Hedda", "Iona", "Jessa", "Kaja", "Lotte", "Minna", "Noor", "Orla",
    /*  70 */ "Pia", "Rosa", "Selma", "Thea", "Ulla", "Vivi", "Willa", "Ximena", "Yuki", "Zinnia",
    /*  80 */ "Aurelia", "Birgit", "Carys", "Dorothea", "Eira", "Freya", "Gilda", "Hester", "Isolde", "Jana",
    /*  90 */ "Keira", "Luna", "Maelle", "Nerys", "Oona", "Paloma", "Roxane", "Solveig", "Tilde", "Valka",
    /* 100 */ "Wanda", "Astrid", "Calla", "Elin", "Ingrid", "Liv", "Margit", "Nova", "Perla", "Runa",
    /* 110 */ "Sigrun",
};

// Four prefixes, added as the optional middle part of both human generators. The trailing space in
// two entries belongs to the fragment itself, because this part is added with no spacing.
const char* const FamilyNamePrefixes[4] = {
    /*   0 */ "Mc", "Mac", "von ", "van ",
};

// Shared by the male and female human generators as their last part; valid indices run from 0 to
// 240.
const char* const FamilyNames[241] = {
    /*   0 */ "Smith", "Jones", "Taylor", "Williams", "Brown", "Davies", "Evans", "Wilson", "Thomas", "Roberts",
    /*  10 */ "Johnson", "Lewis", "Walker", "Robinson", "Wood", "Thompson", "White", "Watson", "Jackson", "Wright",
    /*  20 */ "Green", "Harris", "Cooper", "King", "Lee", "Martin", "Clarke", "James", "Morgan", "Hughes",
    /*  30 */ "Edwards", "Hill", "Moore", "Clark", "Harrison", "Scott", "Young", "Morris", "Hall", "Ward",
    /*  40 */ "Turner", "Carter", "Phillips", "Mitchell", "Patel", "Adams", "Campbell", "Anderson", "Allen", "Cook",
    /*  50 */ "Bailey", "Parker", "Miller", "Davis", "Murphy", "Price", "Bell", "Baker", "Griffiths", "Kelly",
    /*  60 */ "Simpson", "Marshall", "Collins", "Bennett", "Cox", "Richardson", "Fox", "Gray", "Rose", "Chapman",
    /*  70 */ "Hunt", "Robertson", "Shaw", "Reynolds", "Lloyd", "Ellis", "Richards", "Russell", "Wilkinson", "Khan",
    /*  80 */ "Graham", "Stewart", "Reid", "Murray", "Powell", "Palmer", "Holmes", "Rogers", "Stevens", "Walsh",
    /*  90 */ "Hunter", "Thomson", "Matthews", "Ross", "Owen", "Mason", "Knight", "Kennedy", "Butler", "Saunders",
    /* 100 */ "Cole", "Pearce", "Dean", "Foster", "Harvey", "Hudson", "Gibson", "Mills", "Berry", "Barnes",
    /* 110 */ "Pearson", "Kaur", "Booth", "Dixon", "Grant", "Gordon", "Lane", "Harper", "Ali", "Hart",
    /* 120 */ "Mcdonald", "Brooks", "Carr", "Macdonald", "Hamilton", "Ryan", "Burgess", "Fisher", "Warren", "Webb",
    /* 130 */ "Jenkins", "Knox", "Sutton", "Tucker", "Hodges", "Fleming", "Norris", "Porter", "Sharp", "Barker",
    /* 140 */ "Lambert", "Doyle", "Pratt", "Holland", "Bishop", "Sims", "Rhodes", "Lynch", "Garner", "Blake",
    /* 150 */ "Hale", "Ferris", "Dunn", "Moss", "Vaughan", "Quill", "Brandt", "Kessler", "Lindqvist", "Okafor",
    /* 160 */ "Tanaka", "Novak", "Horvath", "Petrov", "Moreau", "Rossi", "Costa", "Silva", "Jansen", "Berg",
    /* 170 */ "Dahl", "Falk", "Lund", "Wolff", "Becker", "Hartmann", "Krause", "Lorenz", "Winter", "Sommer",
    /* 180 */ "Brandvold", "Castell", "Varga", "Kowal", "Mendes", "Ortega", "Navarro", "Rios", "Salazar", "Vega",
    /* 190 */ "Ibarra", "Delgado", "Marsh", "Thorne", "Ashby", "Hollis", "Pike", "Drake", "Frost", "Stone",
    /* 200 */ "Marlow", "Crane", "Finch", "Hawke", "Lark", "Sparrow", "Wren", "Yates", "Abbott", "Ainsley",
    /* 210 */ "Barlow", "Calloway", "Dunmore", "Everly", "Fairbanks", "Galloway", "Hargrove", "Ingram", "Jarrett", "Kingsley",
    /* 220 */ "Langford", "Merritt", "Northcott", "Oakley", "Penrose", "Radcliffe", "Stanton", "Thorpe", "Underhill", "Whitlock",
    /* 230 */ "Alcott", "Brennan", "Corliss", "Dalton", "Easton", "Farrow", "Gresham", "Holloway", "Irving", "Jessop",
    /* 240 */ "Kimball",
};

// The only list added to the alien generator, at probability 1.0 and with no spacing. Entries with
// spaces, hyphens or apostrophes are single fragments of it.
const char* const AlienNames[252] = {
    /*   0 */ "Big Wjodan", "Narzan", "Toggi-Toggi", "Vanborg", "Rasgafarix", "Tovbi", "Big Lummek", "Morax", "Borrox", "Vexoonek",
    /*  10 */ "Glamek", "Quaoon", "Mornir-Mornir", "Borlixar", "Little Jibmek", "Rhugor", "Tovib", "Huloon", "Borax", "Xanber",
    /*  20 */ "Mornir", "Tovmekax", "Fengaus", "Nakek", "Yagthaoth", "Lumbiax", "Nak'Vo", "Nakgorak", "Grand Zibmek", "Grutha",
    /*  30 */ "Drovo", "Yagsil-Yagsil", "Oruiboth", "Vol'Ib", "Borlix", "Grumek", "Lumnirak", "Fenthaul", "Jibtumul", "Grand Hulmek",
    /*  40 */ "Oruaxus", "Grand Naknir", "Vraekon", "Kryek", "Zartum-Zartum", "Gladulax", "Urkoonax", "Glaek-Glaek", "Plolixax", "Vra'Gor",
    /*  50 */ "Fenek", "Yagmek", "Korax-Korax", "Yilber", "Grubi-Grubi", "Zarber-Zarber", "Xanbi", "Orumek", "Zibber", "Plovo",
    /*  60 */ "Kryrak", "Tiklix", "Jibgaix", "Jibek", "Volquu-Volquu", "Grusil-Grusil", "Orubi-Orubi", "Ploek", "Korrox", "Grand Glanir",
    /*  70 */ "Orurox", "Glatum", "Nakberon", "Jibzan", "Lumlixon", "Glaax", "Yagtum", "Nakthaon", "Lumber", "Fenzan",
    /*  80 */ "Zarek", "Oruib", "Pexga", "Pexga-Pexga", "Snaoon", "Bordul", "Urktum-Urktum", "Glaek", "Xanthaak", "Morgor",
    /*  90 */ "Hullixan", "Wobmek", "Yagga", "Naktum", "Morrox", "Drotha", "Vexmek-Vexmek", "Gruoon", "Thugaar", "Gru'Nir",
    /* 100 */ "Sul'Quu", "Rhuquu", "Dro'Vo", "Old Pextum", "Kortha", "Vexnir-Vexnir", "Little Vrabi", "Wobekar", "Volsil", "Borberoth",
    /* 110 */ "Snalix", "Zartha", "Xanmek", "Volga", "Kryberan", "Yilekorb", "Yaglixorb", "Orulix", "Old Xanorb", "Quaax",
    /* 120 */ "Morbi", "Zibdul", "Dro'Oon", "Vra'Rox", "Zibek", "Tovrox-Tovrox", "Ploekek", "Morberiz", "Pextumek", "Yiloon",
    /* 130 */ "Zarquuan", "Thunir", "Jib'Ber", "Tiklix-Tiklix", "Jibga-Jibga", "Jibmek", "Naksilax", "Sulvo", "Korgaul", "Gruoonorb",
    /* 140 */ "Zarmekoth", "Qua'Ib", "Fenrox", "Naksil", "Tikmekiz", "Sul'Zan", "Kor'Ek", "Xanlixoth", "Quaekon", "Vol'Bi",
    /* 150 */ "Grumek-Grumek", "Snaek", "Jibrak", "Plo'Vo", "Old Quavo", "Borekar", "Jibmek-Jibmek", "Korgor", "Big Zibvo", "Snaax",
    /* 160 */ "Orurakax", "Vexrak-Vexrak", "Vrarak-Vrarak", "Yagdul-Yagdul", "Quanir", "Volekorb", "Borbiax", "Lumberix", "Tovberus", "Little Fenib",
    /* 170 */ "Pexib-Pexib", "Kryax", "Yagek", "Glanir", "Vrabi", "Grand Grubi", "Jib'Ax", "Plomek-Plomek", "Gla'Bi", "Hulekak",
    /* 180 */ "Tikberax", "Tikek", "Zardul", "Little Rhumek", "Yag'Gor", "Yilsilax", "Korrakax", "Mormekon", "Mor'Tha", "Rhu'Ga",
    /* 190 */ "Vexrak", "Tiknir", "Old Thulix", "Nakzan", "Borthaon", "Bor'Ax", "Kor'Quu", "Old Drogor", "Glaib", "Glabi",
    /* 200 */ "Lumroxus", "Plotha", "Orugaax", "Yaggor", "Wob'Ax", "Lumtha", "Sulber", "Yagroxek", "Rhulix", "Jib'Bi",
    /* 210 */ "Pexberul", "Glaberus", "Kor'Oon", "Lumvo", "Thuroxus", "Volbiek", "Rhudul-Rhudul", "Little Huloon", "Urkgoron", "Yagrakiz",
    /* 220 */ "Borzanul", "Rhuek", "Orumekix", "Little Tovgor", "Rhuib", "Glazan-Glazan", "Grunir", "Snagor", "Morga-Morga", "Thutum",
    /* 230 */ "Grand Glaax", "Little Kryvo", "Lum'Tha", "Sulzanon", "Snadul-Snadul", "Vexgor-Vexgor", "Fenek-Fenek", "Zibmekix", "Thuzan", "Zibvo",
    /* 240 */ "Droax", "Hulax", "Lumthaar", "Thuquu", "Gruek", "Little Drolix", "Pexrak", "Pexiban", "Jibberax", "Zargaiz",
    /* 250 */ "Lumdulorb", "Snagaek",
};

// First part of the male pirate generator. It is added with spacing after it, which separates it
// from the epithet part that follows.
const char* const PirateMaleNames[54] = {
    /*   0 */ "Bleak", "Jabbr", "Lightbeard", "Tha", "Maniac", "Grimjaw", "Scrag", "Vorn", "Rusthook", "Blackmoor",
    /*  10 */ "Krag", "Dregg", "Skullvane", "Brask", "Morrow", "Grog", "Slade", "Hatch", "Crowbar", "Fang",
    /*  20 */ "Wrecker", "Bosun", "Flint", "Dreadlock", "Gunnar", "Hackett", "Ironsides", "Jolt", "Kettle", "Lurch",
    /*  30 */ "Mangler", "Nox", "Ogg", "Plank", "Quarrel", "Rook", "Snarl", "Torque", "Ulfgar", "Vandal",
    /*  40 */ "Warp", "Yardarm", "Zeb", "Brig", "Cutter", "Dagger", "Ember", "Gash", "Hulk", "Klaw",
    /*  50 */ "Mauler", "Nails", "Rivet", "Spike",
};

// First part of the female pirate generator, added with the same spacing as the male list.
const char* const PirateFemaleNames[52] = {
    /*   0 */ "Marley", "Malice", "Corra", "Zolis", "Quicia", "Vexa", "Ravena", "Scarla", "Mordra", "Jinx",
    /*  10 */ "Kestra", "Lash", "Nyx", "Onyxa", "Perrin", "Rogue", "Sable", "Talon", "Umbra", "Vixen",
    /*  20 */ "Wrenna", "Xyla", "Yssa", "Zarra", "Brinna", "Cinder", "Dessa", "Echo", "Fury", "Gilda",
    /*  30 */ "Harpy", "Isra", "Jada", "Kaze", "Lyra", "Mags", "Nettle", "Opal", "Pyra", "Rika",
    /*  40 */ "Siren", "Tansy", "Ursa", "Venom", "Wicka", "Zinna", "Blaze", "Coral", "Dagna", "Ember",
    /*  50 */ "Fenna", "Grisla",
};

// Second part shared by both pirate generators. Entries beginning with a lowercase article are
// whole fragments, like the others.
const char* const PirateEpithets[135] = {
    /*   0 */ "Quassar", "Voidcruiser", "the Butt", "Stardrift", "daBlacc", "the Cruel", "the Grim", "the Bold", "the Rotten", "the Loud",
    /*  10 */ "the Mad", "the Sly", "the Quick", "the Greedy", "the Toothless", "the Smelly", "the Unwashed", "the Terrible", "the Cunning", "the Wicked",
    /*  20 */ "the Ruthless", "the Hungry", "the Lucky", "the Unlucky", "the Vile", "the Savage", "the Slippery", "the Crooked", "the Red", "the Black",
    /*  30 */ "the Grey", "the Scarred", "the One-Eyed", "the Peg-Legged", "the Gutless", "the Fearless", "the Shameless", "the Restless", "the Nameless", "the Hollow",
    /*  40 */ "the Rusty", "the Stinky", "the Sneaky", "the Brute", "the Butcher", "the Drifter", "the Hammer", "the Jackal", "the Leech", "the Maggot",
    /*  50 */ "the Rat", "the Shark", "the Snake", "the Vulture", "the Weasel", "the Wolf", "Dustskull", "Ironraider", "Orbitdrift", "Scrapblade",
    /*  60 */ "Nebulagrinder", "Cometjaw", "Plasmaripper", "Moonhound", "Rocketskull", "Nebulahound", "Rocketraider", "Scrapripper", "Starburner", "Scrapbiter",
    /*  70 */ "Moonfang", "Rustbreaker", "Irondrift", "Rustfang", "Gravdrift", "Rustdrift", "Nebulaburner", "Cometdrift", "Dustgrinder", "Warphound",
    /*  80 */ "Darkbiter", "Gravjaw", "Rocketbreaker", "Voidraider", "Hullfang", "Rocketjaw", "Hullraider", "Rustburner", "Scrapgrinder", "Darkraider",
    /*  90 */ "Hullbreaker", "Warpbreaker", "Warpskull", "Rocketripper", "Pulsedrift", "Warpburner", "Orbitbreaker", "Voidbreaker", "Warpgrinder", "Pulsesmasher",
    /* 100 */ "Pulseblade", "Hulldrift", "Hullgrinder", "Ironskull", "Pulseraider", "Cometblade", "Nebulablade", "Voidsmasher", "Scrapburner", "Pulsehound",
    /* 110 */ "Starbreaker", "Voidbiter", "Ionskull", "Darkskull", "Ironsmasher", "Orbitburner", "Ionfang", "Rustjaw", "Warpripper", "Scrapsmasher",
    /* 120 */ "Darkfang", "Irongrinder", "Pulseburner", "Plasmaraider", "Cometbiter", "Warpblade", "Hulljaw", "Plasmabiter", "Rustgrinder", "Plasmabreaker",
    /* 130 */ "Moonburner", "Comethound", "Darkbreaker", "Cometripper", "Scrapfang",
};

// First part of the solar system generator, added at probability 1.0.
const char* const SystemNames[99] = {
    /*   0 */ "Dante", "Loki", "Anselm", "Gordon", "Seraph", "Achernis", "Belvor", "Caldera", "Draxis", "Elysa",
    /*  10 */ "Fornax", "Gaelon", "Helix", "Icarus", "Janus", "Kepra", "Lyrane", "Merida", "Nyxos", "Orison",
    /*  20 */ "Pyxis", "Quorra", "Rhadam", "Solvane", "Tarsis", "Umbriel", "Vespera", "Wystan", "Xerath", "Ysolde",
    /*  30 */ "Zephyra", "Aldaris", "Borea", "Castor", "Delmar", "Erebos", "Fidelis", "Galatea", "Halcyon", "Istra",
    /*  40 */ "Jovara", "Kallisto", "Lumen", "Meridian", "Nereus", "Ostara", "Perseid", "Quillon", "Rhesus", "Sirona",
    /*  50 */ "Thalassa", "Ulmo", "Valdis", "Wolfram", "Xanthe", "Yggra", "Zenobia", "Arcadia", "Brimstone", "Corvus",
    /*  60 */ "Dorado", "Eridan", "Fenris", "Gemma", "Hadrian", "Indra", "Juniper", "Kairos", "Lazarus", "Mimas",
    /*  70 */ "Nimbus", "Oberon", "Pallas", "Ragnar", "Sagitta", "Tyche", "Urania", "Vulcan", "Wynter", "Xerxes",
    /*  80 */ "Ymir", "Zagreus", "Aurora", "Bastion", "Cygnet", "Dione", "Equinox", "Freyr", "Gorgon", "Hesper",
    /*  90 */ "Iolite", "Juno", "Kestrel", "Capella", "Triton", "Axiom", "Lapis", "Jade", "Orbital",
};

// Second part of the system generator, added at probability 0.75 with spacing before it. The
// string "I" appears at both index 8 and index 31.
const char* const SystemSuffixes[37] = {
    /*   0 */ "Major", "Minor", "Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "I", "II",
    /*  10 */ "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "Quadrant", "Sector",
    /*  20 */ "Quasar", "System", "Cluster", "A", "B", "C", "D", "E", "F", "G",
    /*  30 */ "H", "I", "J", "K", "Triple", "Nebula", "Prime",
};
// clang-format on

}  // namespace CharacterNameTables

namespace {

// One generator per Kind, indexed by the enum value. KindCount sizes the array, so a new Kind gets
// a slot here but stays empty unless build() fills it.
NameGenerator Generators[CharacterNameGenerator::KindCount];
// Seed given to every generator's random source at each build, so two builds start from the same
// random state.
constexpr std::uint32_t LoadSeed = 42;

// Adds one part to a generator and fills it with every word of a table. N comes from the array
// reference, so the table's declared size decides how many fragments are added. The third
// addNamePart argument is false for every part added here.
template <std::size_t N> void addPart(NameGenerator& g, std::int32_t spacing, float probability, const char* const (&words)[N]) {
  g.addFragments(g.addNamePart(spacing, probability, false), words, N);
}

// Rebuilds all generators from scratch. The parts are added in a fixed order, and reordering the
// calls changes which table each drawn part comes from.
void build() {
  using namespace CharacterNameTables;
  using Sp = NameGenerator::Spacing;
  // Clearing first makes a rebuild replace the parts instead of appending a second copy of every
  // table.
  for (NameGenerator& g : Generators) {
    g.clear();
    // Reseeding undoes the random state that earlier draws have moved, so a rebuilt generator
    // behaves like a freshly built one.
    g.random().seed(LoadSeed);
  }
  // clang-format off
  NameGenerator& humanMale = Generators[CharacterNameGenerator::HumanMale];
  // Human male: a first name with spacing after it, then a prefix at probability 0.1, then the
  // family name. The prefix and family parts use no spacing, so a drawn prefix joins the family
  // name directly.
  addPart(humanMale, Sp::After, 1.0f, MaleFirstNames);
  addPart(humanMale, Sp::None, 0.1f, FamilyNamePrefixes);
  addPart(humanMale, Sp::None, 1.0f, FamilyNames);
  // Human female repeats the male layout with the female first names, and shares the prefix and
  // family tables.
  NameGenerator& humanFemale = Generators[CharacterNameGenerator::HumanFemale];
  addPart(humanFemale, Sp::After, 1.0f, FemaleFirstNames);
  addPart(humanFemale, Sp::None, 0.1f, FamilyNamePrefixes);
  addPart(humanFemale, Sp::None, 1.0f, FamilyNames);
  // Alien names are built from a single part.
  addPart(Generators[CharacterNameGenerator::Alien], Sp::None, 1.0f, AlienNames);
  // Pirates: a first name with spacing after it, then an epithet, both at probability 1.0.
  NameGenerator& pirateMale = Generators[CharacterNameGenerator::PirateMale];
  addPart(pirateMale, Sp::After, 1.0f, PirateMaleNames);
  addPart(pirateMale, Sp::None, 1.0f, PirateEpithets);
  NameGenerator& pirateFemale = Generators[CharacterNameGenerator::PirateFemale];
  addPart(pirateFemale, Sp::After, 1.0f, PirateFemaleNames);
  addPart(pirateFemale, Sp::None, 1.0f, PirateEpithets);
  // Solar system: a name at probability 1.0, then a suffix at probability 0.75 with spacing before
  // it.
  NameGenerator& system = Generators[CharacterNameGenerator::SolarSystem];
  addPart(system, Sp::None, 1.0f, SystemNames);
  addPart(system, Sp::Before, 0.75f, SystemSuffixes);
  // clang-format on
}

}  // namespace

// Returns the shared generator of a kind. The kind must lie in 0..KindCount-1, because the array
// is indexed without a check.
NameGenerator& CharacterNameGenerator::Get(Kind kind) {
  // The function-local static runs build() exactly once, on the first call from any caller, and
  // C++ makes that initialisation thread-safe. Later calls go straight to the lookup.
  static const bool built = (build(), true);
  (void)built;
  return Generators[kind];
}

// Calls Get first so the static guard is already spent. The explicit build() that follows is then
// the last build, and no later Get can re-run build() and reset the generators behind a caller.
void CharacterNameGenerator::fillTables() {
  Get(HumanMale);
  // This build clears and reseeds all six generators. They end with the same parts and random
  // state whether or not names were drawn before.
  build();
  // The applicant background tables are built only after the name generators are complete.
  ApplicantBackground::BuildTables();
}

}  // namespace Quill::FarlaneBase
