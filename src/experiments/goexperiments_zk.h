// The experiment side of GoExperiments: the dispatcher that runs one research or test mode by its
// word, and the modes that belong to GoExperiments itself. main calls the dispatcher after the
// start-up when the words do not begin with "--mode gtp". Main thread only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Zelk {
class Database3;
class Goban;
class ZelkClient;
class ZelkServer;
}

namespace Zelk::GoExperiments {

// ================= Dispatcher =================
// The mode word of option "test"; "playAgainstGnugo" when the option is absent.
std::string experimentModeName(int argc, char** argv);
// Runs the mode named by option "test" with the expanded words and returns its row's result.
// Without the option, first says on standard error which mode runs by default. false, with a
// message on standard error, for a word of no row (the words are listed), a mode this build does
// not hold, or a mode refusing its options.
bool test(int argc, char** argv);

// ================= Modes of GoExperiments =================
// "inner": 10 self-play games on 9x9 between a set-up chosen by option playerName (black; the
// default "Zelk" with options p1, p2) and the reference set-up (white, correlated playouts when
// option correlatedMode is "on"), time seconds a move, both with option komi; each game saved as
// "game<i>.sgf" and its score and black's wins printed. false (message) for a playerName whose
// back-up this build lacks, or options or search settings the players cannot search with.
bool inner(int argc, char** argv);
// "playAgainstHumanInTextMode": a console game on 9x9, the person black, the tree-search player
// white answering in 3 s. A move is a word of standard input of at most 4 characters: its
// leading digits the row from the top (1 the top row), its second character the column letter
// (A the first, I not skipped); a word of row 0 and column '@' passes. A word naming no point, or
// an illegal move, gets "sorry but your move is illegal." and is asked again. Returns true at the
// end of input; false (message) when the search settings cannot run the player.
bool playAgainstHumanInTextMode();

// "bigBoards": one random game on a gobanSize x gobanSize board (default 100, at most
// maxBigBoardSize) drawn as "res_<k>.pbm" images of falling resolution. Resizes the board
// geometry; false (message) for a size out of range.
bool bigBoards(int argc, char** argv);
inline constexpr int maxBigBoardSize = 1000; // largest side "bigBoards" accepts
// The first image of "bigBoards", one int per point in row-major order: black stones 1, white 0;
// an empty point takes the colour of the first stone among its left, upper, right and lower
// neighbours, 0 when none. goban is square.
std::vector<int> bigBoardImage(const Goban& goban);
// The image of side n / 3 made from an n x n image: a pixel is 1 when at least 5 of its 3x3 block
// are (rows and columns past 3 x (n / 3) take no part).
std::vector<int> reduceBigBoardImage(const std::vector<int>& image, int n);

// ================= Tournaments and matches =================
// "playTournament": an all-play-all tournament between the kinds of options player0, player1, ...
// (two "InnerMCGoPlayer" by default), nbRuns repetitions; the tables and a summary per pair on
// screen and in "outputZelk<description><suffix>"; with saveGames every game as SGF. false (message)
// when nbRuns is below 1, a kind cannot be built or a child engine does not start, before any
// game, or, after all of them, when the result file or a game record could not be written.
bool playTournament(int argc, char** argv, bool saveGames, std::string suffix);
// "playMultipleTournaments": nbTournaments tournaments, suffixes "_0", "_1", ...; false at the first
// refused one, with one message of this mode: a refusal of the tournament's options, games or files
// names that tournament and how many later ones are not played; a player kind that cannot be built
// (the same kinds serve every tournament) is refused as in playTournament, saying no game is played.
bool playMultipleTournaments(int argc, char** argv);
// "playAgainstGnugo", the default mode: the described players (one "InnerMCGoPlayer" by default)
// and GNU Go (level 8) in one tournament, every game saved. false as playTournament.
bool playAgainstGnugo(int argc, char** argv);
// "playAgainstGnugoOld": 10 games on 9x9 of one research tree-search player (Black; MoveSelector1
// with p1 and p2, time seconds a move) against GNU Go, the running tally "black wins w games out
// of n" in "outputZelk_<p1>_<p2>" (rewritten whole after every game); after the first game the
// output goes to standard error (print mode 0). Needs scheme 0; false (message) otherwise, or when
// GNU Go does not start or fails.
bool playAgainstGnugoOld(int argc, char** argv);

// ================= Position values =================
// One line of a learning-values file: the value ("%f "), then every point from the top row down
// as "%i ": 0 empty, else its string's liberties, negative for the opponent of the side to move.
// Written to the open file; false when the line cannot be written.
bool saveLearningResults(std::FILE* file, const Goban& goban, double value);
// "generateLearningValues": every position before a move of nbRuns random 9x9 games, valued by the
// final score (sign of the side to move), into nameOfLearningOuputFile. false, after one line
// naming the file, when it cannot be written.
bool generateLearningValues(int argc, char** argv);
// "generatePositionValues": positions of GNU Go games that GNU Go and the tree-search player both
// find decided, stored in the book fileName (move 60: white wins, else black). false (message)
// when the player cannot be built or GNU Go does not start or stops answering.
bool generatePositionValues(int argc, char** argv);
// "generateAllPositionValues": every undecided position of tree-search self-play games with the
// player's chosen move and its winning probability for black as counts out of 1000, in the book
// fileName; with export only the book's SGF export. false (message) when the player cannot be built
// or a file cannot be written (the export stops at the first).
bool generateAllPositionValues(int argc, char** argv);

// "client": builds a tree-search player from the options (komi, and the player's own) and serves
// the jobs of the master at serverHostName (default localhost) and serverPort (default 2304) as a
// ZelkClient (playout policy randomMode, default 7; stopAfterNbSimulations, default 10000, moves a
// type-1 job treats at least; masterSilence, default 10, seconds of the master's silence after
// which a running job checks that the master is still there). Repeats its connection request every
// 3 seconds until the master answers, then never returns; false (message) for refused options or
// when the host cannot be resolved.
bool client(int argc, char** argv);

// ================= Opening books =================
// A game message of the opening generation: each recorded move as a 16-bit little-endian
// Location, then 1 when the result is above 0, else 0; 2n + 2 bytes for n moves, no header.
inline constexpr int openingMessageCapacity = 10000; // bytes of the buffer a message is built in
// Writes the message of (moves, result) into message, which has room for 2n + 2 bytes, and its
// length into size. gobans is not read.
void encodeOpening(const std::vector<Goban>& gobans, const std::vector<int>& moves, double result, char*& message,
                   int& size);
// Rebuilds a game from a message by replaying its moves from the empty boardSize board: gobans the
// board before each move, result +1.0 for a black win, else -1.0. A message that is no valid game
// (size odd or below 2, more than 2 x boardSize^2 moves, a move off the board or illegal on its
// board or in one of its symmetric forms) gives false with a warning and empty vectors.
bool decodeOpening(std::vector<Goban>& gobans, std::vector<int>& moves, double& result, const char* msgBuffer,
                   int msgSize, int boardSize);
// Adds entry i (board, move) to first, and before that to second when alsoSecond, with one win when
// the sign of result, flipped once per entry, is positive and one loss when it is negative.
void addGameToDatabases(bool alsoSecond, const std::vector<Goban>& gobans, const std::vector<int>& moves,
                        double result, Database3& first, Database3& second);
// Messages one exchange of the server takes at most with machines registered clients.
inline int maxMessagesPerExchange(int machines) { return 8 * machines + 8; }
// The exchange after a game. Server (asserts server): the waiting valid game messages, at most
// maxMessagesPerExchange, are relayed to the registered clients but their sender and added to both
// books, then the own game goes to every client. Client (asserts client): the own game goes to the server, then the server's waiting games
// are added to first. Without sendOwnGame (a drawn game) only the waiting games are taken.
void handleServerAndClientForDatabaseGeneration(bool isServer, const std::vector<Goban>& gobans,
                                                const std::vector<int>& moves, double result, ZelkServer* server,
                                                ZelkClient* client, Database3& first, Database3& second,
                                                int boardSize, bool sendOwnGame = true);
// "generateOpening3": endless self-play games growing the book fileName from the moves of the book
// and of the players, alone or as the server or a client of other generating processes. Returns
// false (message) only when refused at start, when a player fails or when the book cannot be saved.
bool generateOpening3(int argc, char** argv);
// "generateOpening4": endless games of the players' own choices, every recorded move added to the
// book fileName with 10 wins and 10 losses; a game ends at the first move the book has not seen.
// Returns false (message) only when refused at start, when a player fails or when the book cannot be
// saved.
bool generateOpening4(int argc, char** argv);
// "generateOpening": GNU Go's answers to the positions up to depth moves from the empty board in
// the key-and-move file fileName. false (message) when GNU Go does not start or the file cannot be
// written.
bool generateOpening(int argc, char** argv);
// "generateOpening2": endless GNU Go games growing the key-and-move file fileName, one record per
// position the book side had not met. false (message) when refused at start, when the book cannot
// be opened or continued, or when GNU Go fails.
bool generateOpening2(int argc, char** argv);
// The board turned by a quarter turn ((r, c) -> (height-1-c, r)), side to move and ko point kept.
Goban rotatedGoban(const Goban& goban);
// "mergeDatabases": the books prefix1..prefix49 and prefix"merged" that exist, summed into
// prefix"merged"; with eraseAllFiles every existing numbered book is overwritten with the sum. true.
bool mergeDatabases(int argc, char** argv);
// "rotateDatabase": the key-and-move file fileName completed by its three quarter turns into
// fileName".rot"; prints the collisions. false when the output cannot be created.
bool rotateDatabase(int argc, char** argv);
// "genOpen": every position list of inputName searched by the tree-search player; the moves in
// "outputOpening" (key-and-move records) and in the book "openingY". false when the input is
// missing, its size is below 1, the player cannot be built or the output cannot be written.
bool genOpen(int argc, char** argv);
// "genOpen2": searches the empty board timeEpoc seconds at a time without end, writing the tree's
// well-visited moves to the book name after every epoch. false when refused: timeEpoc below 1, or
// a player that answers the empty board without searching it (book, fixed or random first move), or
// at the first book that cannot be written.
bool genOpen2(int argc, char** argv);

// ================= Game collections =================
// "statisticsOnGames": replays the 19x19 records of the list fileList ("allFiles"; a record of
// another size or that cannot be read is skipped with a warning), each from its set-up position up
// to the move of index moveNumber + 1 (400) or its first illegal move, at most maxMoves moves in
// all; prints "Stats over N: ..." (the moves' tests and the playout proposals they match), with
// learnPatterns L the 5x5 ratings taught by the first L moves and tested on the rest (saved to
// "patterns5x5"), with analyseDistancesByGroup the distances by groups from the last move (up to
// 29). false (message) when the list cannot be read or "patterns5x5" cannot be written.
bool statisticsOnGames(int argc, char** argv);

// ================= Filter and policy optimisation =================
// "gpOptimization": evolves term filters for playout policy 987654321 by successive halving of a
// population (popSize, nbGenerations, nbMoyHuman games per first-stage evaluation against policy
// randomMode, stored positions of fileName with usePositions), printing each generation's best.
// false (message) for a count below 1 or missing stored positions. Leaves the active filter as it
// found it.
bool gpOptimization(int argc, char** argv);
// "probasOptimization": the same for the six probabilities of playout policy 44987 (positions of
// "resPositions").
bool probasOptimization(int argc, char** argv);
// "compareRandomModes": policy randomMode2 against randomMode, nbRuns / 2 games per colour on an
// empty gobanSize board; prints "score = %f" (its win rate). false (message) for a negative nbRuns.
bool compareRandomModes(int argc, char** argv);
// "rlTest": the fitness of policy randomMode and of the reinforcement-learning evaluator over the
// stored positions of "resPositions"; with simplySavePosition only writes them as
// "evaluation-positions<i>.sgf" and returns false. false (message) for nbMoyHuman below 1 or
// missing stored positions.
bool rlTest(int argc, char** argv);

// ================= Learning from game collections =================
// "generateLocalDatabase": unless option onlyPlay, teaches a new corner store (corner size
// cornerSize, 7) every move of the games of the list fileList ("allFiles"), up to the move of
// index moveNumber + 1 (40) of each, saved as "t2" after the games 0, 2000, ... ("count <n>") and
// at the end; then shows the three games of "t2" (showLocalDatabaseGames). false, after one line,
// when the list cannot be opened, cornerSize is not from 1 to 19, "t2" cannot be written or read.
bool generateLocalDatabase(int& argc, char**& argv);
// Three games from an empty 19x19 board played by the corner store of fileName alone: at each
// step its moves for the position are printed and one is drawn uniformly and played (the board
// shown), until it knows none or the drawn move is illegal. false, with a message and no game,
// when the file cannot be used.
bool showLocalDatabaseGames(const char* fileName);

} // namespace Zelk::GoExperiments
