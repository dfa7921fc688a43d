LEADER
%
g01 x1.5 y2.
m30
%
